// Image slices, three- and nine-part cuts, the stretchable image cell, PNG data and the save that never
// overwrites.

#include <gtest/gtest.h>

#include <array>

#include "KVPView/Category/ImageFileOperation.h"
#include "KVPView/Category/ImageNineParts.h"
#include "KVPView/Category/ImageViewStretchable.h"
#include "KVPView/Category/MZRImageCell.h"
#include "pal/ui/PNGCodec.h"
#include "pal/ui/Window.h"
#include "pal/ui/tests/DrawingTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

using pal::Color;
using pal::Image;
using pal::Ref;
using pal::testing::bytes;
using pal::testing::Pixel;

// A 20 x 10 image whose column x has red x * 10 (so a slice shows where it came from).
Ref<Image> columnRamp() {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 10; ++y) {
    for (int x = 0; x < 20; ++x) {
      // The largest value is 19 * 10 = 190, which still fits in a byte.
      pixels.insert(pixels.end(), {std::uint8_t(x * 10), 0, 0, 255});
    }
  }
  // A row takes 20 pixels * 4 bytes = 80 bytes.
  return Image::makeWithPixels(20, 10, 80, pixels.data(), pixels.size());
}

// A 10 x 20 image whose row has green 10 * (its distance from the bottom edge).
Ref<Image> rowRampFromBottom() {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 20; ++y) {
    for (int x = 0; x < 10; ++x) {
      // Rows are stored top first, so y = 19 is the bottom row with green 0 and y = 0 is the top
      // row with green 190.
      pixels.insert(pixels.end(), {0, std::uint8_t((19 - y) * 10), 0, 255});
    }
  }
  return Image::makeWithPixels(10, 20, 40, pixels.data(), pixels.size());
}

// Listed row by row from the top left: 0 to 2 are the top row, 3 to 5 the middle, 6 to 8 the
// bottom. The tests below use these indices as places in the image, so changing the order changes
// what they expect.
const std::array<Color, 9> kNineColours = {
    Color::redColor(),    Color::greenColor(),  Color::blueColor(),
    Color::yellowColor(), Color::blackColor(),  Color::whiteColor(),
    Color::grayColor(),   Color::orangeColor(), Color::darkGrayColor()};

TEST(ColourImageSlice, ClampsBeginAndEndToTheImage) {
  const Ref<Image> ramp = columnRamp();
  // Begin -5 becomes 0, so the slice holds columns 0 to 9 and its last red value is 90.
  const Ref<Image> left = NineParts::sliceWithBegin(*ramp, -5, 10, false);
  ASSERT_TRUE(left);
  EXPECT_EQ(left->width(), 10);
  EXPECT_EQ(left->height(), 10);
  EXPECT_EQ(left->pixelAt(0, 0)[0], 0);
  EXPECT_EQ(left->pixelAt(9, 5)[0], 90);

  // End 40 becomes the image's width, 20. Columns 15 to 19 remain, with red from 150 to 190.
  const Ref<Image> right = NineParts::sliceWithBegin(*ramp, 15, 40, false);
  ASSERT_TRUE(right);
  EXPECT_EQ(right->width(), 5);
  EXPECT_EQ(right->pixelAt(0, 0)[0], 150);
  EXPECT_EQ(right->pixelAt(4, 9)[0], 190);
}

TEST(ColourImageSlice, BeginPastEndIsNothingAndEqualEndsAnEmptyImage) {
  const Ref<Image> ramp = columnRamp();
  // Null and an empty image are different answers: begin 15 past end 10 gives null, while 10 to 10
  // gives an image of width 0 without pixels. Callers that need pixels have to check for both.
  EXPECT_FALSE(NineParts::sliceWithBegin(*ramp, 15, 10, false));
  const Ref<Image> empty = NineParts::sliceWithBegin(*ramp, 10, 10, false);
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->width(), 0);
  EXPECT_TRUE(empty->pixels().empty());
}

TEST(ColourImageSlice, VerticalPositionsCountFromTheBottom) {
  const Ref<Image> ramp = rowRampFromBottom();
  const Ref<Image> bottom = NineParts::sliceWithBegin(*ramp, 0, 5, true);
  ASSERT_TRUE(bottom);
  EXPECT_EQ(bottom->width(), 10);
  EXPECT_EQ(bottom->height(), 5);
  // Rows are stored top first: the slice's last row is the image's bottom row.
  EXPECT_EQ(bottom->pixelAt(0, 4)[1], 0);
  // Positions 0 to 5 from the bottom are the stored rows 15 to 19, so the slice's first row has
  // green (19 - 15) * 10 = 40.
  EXPECT_EQ(bottom->pixelAt(0, 0)[1], 40);
}

TEST(ColourImageThreeParts, CutsCapsAndCentreInOrder) {
  const Ref<Image> ramp = columnRamp();
  // The lengths add up to the image's width, 4 + 10 + 6 = 20. The centre begins at column 4, red
  // 40, and the end cap at column 14, red 140.
  const auto parts = NineParts::threePartsWithStartCaps(*ramp, 4, 10, 6, false);
  ASSERT_TRUE(parts);
  ASSERT_EQ(parts->size(), 3u);
  EXPECT_EQ((*parts)[0]->width(), 4);
  EXPECT_EQ((*parts)[1]->width(), 10);
  EXPECT_EQ((*parts)[2]->width(), 6);
  EXPECT_EQ((*parts)[1]->pixelAt(0, 0)[0], 40);
  EXPECT_EQ((*parts)[2]->pixelAt(0, 0)[0], 140);
}

TEST(ColourImageThreeParts, NegativeLengthsOrACentreBeyondTheEndGiveNothing) {
  const Ref<Image> ramp = columnRamp();
  // Each of the three lengths is negative in turn; one bad length is enough to lose the whole set,
  // so no partial list comes back.
  EXPECT_FALSE(NineParts::threePartsWithStartCaps(*ramp, 4, -1, 6, false));
  EXPECT_FALSE(NineParts::threePartsWithStartCaps(*ramp, -1, 4, 6, false));
  EXPECT_FALSE(NineParts::threePartsWithStartCaps(*ramp, 4, 4, -6, false));
  // A start cap wider than the image leaves the centre's begin past its clamped end.
  EXPECT_FALSE(NineParts::threePartsWithStartCaps(*ramp, 25, 1, 1, false));
}

TEST(ColourImageNineParts, PiecesGoColumnByColumnFromTheBottomUp) {
  // Blocks of 4 points; the first colour is the image's top-left block.
  const Ref<Image> patch = pal::testing::ninePatchImage(4, kNineColours);
  const auto pieces = NineParts::ninePartsWithEdgeInsets(*patch, {4, 4, 4, 4});
  ASSERT_TRUE(pieces);
  ASSERT_EQ(pieces->size(), 9u);
  // Image blocks by visual place: row 0 is the top row.
  const int expectedBlock[9] = {6, 3, 0, 7, 4, 1, 8, 5, 2};
  // Piece 0 is the bottom-left block, 6 in the colour table; pieces 1 and 2 are the blocks above
  // it, 3 and 0. The next column then starts at the bottom again with 7.
  for (int i = 0; i < 9; ++i) {
    const Ref<Image>& piece = (*pieces)[std::size_t(i)];
    ASSERT_EQ(piece->width(), 4) << i;
    ASSERT_EQ(piece->height(), 4) << i;
    const auto p = piece->pixelAt(1, 1);
    EXPECT_EQ((Pixel{p[0], p[1], p[2], p[3]}), bytes(kNineColours[std::size_t(expectedBlock[i])])) << i;
  }
}

TEST(ColourImageNineParts, TheTopInsetIsTheHeightOfTheBottomStrip) {
  const Ref<Image> patch = pal::testing::ninePatchImage(4, kNineColours);
  // The image is 12 high, so the strips are 2, 12 - 2 - 5 = 5 and 5. The first inset is measured
  // from the bottom, which is why piece 0 is the one of height 2.
  const auto pieces = NineParts::ninePartsWithEdgeInsets(*patch, {2, 4, 5, 4});
  ASSERT_TRUE(pieces);
  EXPECT_EQ((*pieces)[0]->height(), 2);
  EXPECT_EQ((*pieces)[1]->height(), 5);
  EXPECT_EQ((*pieces)[2]->height(), 5);
}

TEST(ColourImageNineParts, RefusesNegativeInsetsAndInsetsWiderThanTheImage) {
  const Ref<Image> patch = pal::testing::ninePatchImage(4, kNineColours);
  EXPECT_FALSE(NineParts::ninePartsWithEdgeInsets(*patch, {-1, 4, 4, 4}));
  EXPECT_FALSE(NineParts::ninePartsWithEdgeInsets(*patch, {4, 4, 4, -1}));
  // The insets across add up to 8 + 8 = 16, more than the width of 12, so the middle column would
  // have a negative width. The next line does the same for the height.
  EXPECT_FALSE(NineParts::ninePartsWithEdgeInsets(*patch, {4, 8, 4, 8}));
  EXPECT_FALSE(NineParts::ninePartsWithEdgeInsets(*patch, {8, 4, 8, 4}));
}

TEST(ColourImagePng, DataDecodesToTheSamePixels) {
  const Ref<Image> patch = pal::testing::ninePatchImage(2, kNineColours);
  const std::vector<std::uint8_t> png = FileOperation::imagePngData(*patch);
  // A PNG file opens with an 8-byte signature whose second byte is 'P'. The size is asserted first
  // so that the index below is valid.
  ASSERT_GE(png.size(), 8u);
  EXPECT_EQ(png[1], 'P');
  const Ref<Image> back = pal::PNGCodec::decode(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels(), patch->pixels());
}

TEST(ColourImageSave, WritesANewFileAndNeverOverwrites) {
  testsupport::TempDir dir;
  const Ref<Image> red = pal::testing::solidImage(3, 2, Color::redColor());
  const auto path = dir / "shot_1700000000000.png";
  ASSERT_TRUE(FileOperation::saveImageAtPath(*red, path));
  const std::string written = testsupport::readFile(path);
  const Ref<Image> saved = pal::PNGCodec::decode(std::vector<std::uint8_t>(written.begin(), written.end()));
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->pixels(), red->pixels());

  // A second save to the same path fails and leaves the first file as it was.
  const std::string before = testsupport::readFile(path);
  // Same size but another colour, so an overwrite would change the file's bytes.
  const Ref<Image> blue = pal::testing::solidImage(3, 2, Color::blueColor());
  EXPECT_FALSE(FileOperation::saveImageAtPath(*blue, path));
  EXPECT_EQ(testsupport::readFile(path), before);
  // Nothing else is left behind in the folder.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
      1);
}

TEST(ColourImageSave, ExistingFileOfAnyKindIsLeftAlone) {
  testsupport::TempDir dir;
  const Ref<Image> red = pal::testing::solidImage(3, 2, Color::redColor());
  const auto text = testsupport::writeFile(dir / "taken.png", "not an image");
  // The file is no image, and the save is refused all the same: what counts is that the name is
  // taken, not what the file holds.
  EXPECT_FALSE(FileOperation::saveImageAtPath(*red, text));
  EXPECT_EQ(testsupport::readFile(text), "not an image");
  // A dangling link counts as taken too: the save must not write through it.
  std::filesystem::create_symlink(dir / "elsewhere.png", dir / "link.png");
  // The link's target does not exist, so a check that follows links would take the name for free.
  // The check on the target below shows that nothing was written through the link.
  EXPECT_FALSE(FileOperation::saveImageAtPath(*red, dir / "link.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "elsewhere.png"));
}

TEST(ColourImageSave, FailsForAMissingFolderAndAnEmptyImage) {
  testsupport::TempDir dir;
  const Ref<Image> red = pal::testing::solidImage(3, 2, Color::redColor());
  EXPECT_FALSE(FileOperation::saveImageAtPath(*red, dir / "missing" / "a.png"));
  // Cutting from 1 to 1 is a simple way to get an image that exists but has no pixels.
  const Ref<Image> empty = NineParts::sliceWithBegin(*red, 1, 1, false);
  ASSERT_TRUE(empty);
  EXPECT_FALSE(FileOperation::saveImageAtPath(*empty, dir / "empty.png"));
  EXPECT_FALSE(std::filesystem::exists(dir / "empty.png"));
}

// Draws an image view of the given size with a fresh MZRImageCell into a window and answers the bitmap.
struct StretchFixture {
  explicit StretchFixture(pal::Size size) : window(pal::Window::make(size)) {
    view = std::make_shared<pal::ImageView>(pal::Rect{{0, 0}, size});
    // The cell has a default initializer, so it is already made when the constructor's body runs.
    // The fixture keeps its own reference, which lets tests change the ranges after the view has
    // been given the cell.
    view->setCell(cell);
    window->setContentView(view);
  }
  // Draws again on each call, so a test can change the view or the cell and render once more.
  Ref<Image> render() {
    window->display();
    return window->backingImage();
  }
  // Points count from the bottom left: in a frame 30 high, y 28 is near the top edge.
  Pixel at(const Ref<Image>& image, double x, double y) const {
    return pal::testing::pixelAtPoint(*image, x, y);
  }

  Ref<MZRImageCell> cell = std::make_shared<MZRImageCell>();
  Ref<pal::Window> window;
  Ref<pal::ImageView> view;
};

TEST(ColourImageCell, NineRangesPutCornersAtTheFramesCornersAndStretchTheRest) {
  StretchFixture f({40, 30});
  Stretchable::setStretchableImage(*f.view, pal::testing::ninePatchImage(4, kNineColours));
  // A range is a start and a length: columns 4 to 8 of the 12 may stretch, which leaves caps of 4
  // on both sides. In the frame 40 wide the middle then covers 4 to 36, and in the height of 30 it
  // covers 4 to 26.
  f.cell->setHorizontalFlexibleRange({4, 4});
  f.cell->setVerticalFlexibleRange({4, 4});
  const Ref<Image> shot = f.render();
  EXPECT_EQ(f.at(shot, 1, 28), bytes(kNineColours[0]));   // top-left corner
  EXPECT_EQ(f.at(shot, 20, 28), bytes(kNineColours[1]));  // top edge
  EXPECT_EQ(f.at(shot, 38, 28), bytes(kNineColours[2]));  // top-right corner
  EXPECT_EQ(f.at(shot, 1, 15), bytes(kNineColours[3]));   // left edge
  EXPECT_EQ(f.at(shot, 20, 15), bytes(kNineColours[4]));  // centre
  EXPECT_EQ(f.at(shot, 38, 15), bytes(kNineColours[5]));  // right edge
  EXPECT_EQ(f.at(shot, 1, 1), bytes(kNineColours[6]));    // bottom-left corner
  EXPECT_EQ(f.at(shot, 20, 1), bytes(kNineColours[7]));   // bottom edge
  EXPECT_EQ(f.at(shot, 38, 1), bytes(kNineColours[8]));   // bottom-right corner
  // Just inside the inner edge of the bottom-left corner, as (36, 26) is for the top-right one:
  // the corners keep their full 4 points.
  EXPECT_EQ(f.at(shot, 3, 3), bytes(kNineColours[6]));
  EXPECT_EQ(f.at(shot, 36, 26), bytes(kNineColours[2]));
}

TEST(ColourImageCell, HorizontalRangeAloneStretchesTheMiddleColumn) {
  StretchFixture f({40, 12});
  Stretchable::setStretchableImage(*f.view, pal::testing::ninePatchImage(4, kNineColours));
  f.cell->setHorizontalFlexibleRange({4, 4});
  const Ref<Image> shot = f.render();
  // The full image height fills the frame's height; caps keep 4 points at each side.
  EXPECT_EQ(f.at(shot, 2, 10), bytes(kNineColours[0]));
  EXPECT_EQ(f.at(shot, 20, 10), bytes(kNineColours[1]));
  EXPECT_EQ(f.at(shot, 38, 10), bytes(kNineColours[2]));
  // Just past the left cap. Scaling the whole image by 40 / 12 would have widened the cap to about
  // 13 points, and this point would show the corner's colour.
  EXPECT_EQ(f.at(shot, 5, 10), bytes(kNineColours[1]));
  EXPECT_EQ(f.at(shot, 20, 1), bytes(kNineColours[7]));
}

TEST(ColourImageCell, VerticalRangeAloneKeepsTheImagesTopStripAtTheTop) {
  StretchFixture f({12, 40});
  Stretchable::setStretchableImage(*f.view, pal::testing::ninePatchImage(4, kNineColours));
  f.cell->setVerticalFlexibleRange({4, 4});
  const Ref<Image> shot = f.render();
  EXPECT_EQ(f.at(shot, 1, 38), bytes(kNineColours[0]));
  EXPECT_EQ(f.at(shot, 1, 20), bytes(kNineColours[3]));
  EXPECT_EQ(f.at(shot, 1, 1), bytes(kNineColours[6]));
  // The right column covers x 8 to 12, and y 35 lies just below the top strip at 36 to 40, so this
  // is the stretched right edge. Plain scaling would start the top strip near y 27 and show the
  // corner's colour here.
  EXPECT_EQ(f.at(shot, 10, 35), bytes(kNineColours[5]));
}

TEST(ColourImageCell, ARangePastTheImageDrawsNothing) {
  StretchFixture f({40, 12});
  Stretchable::setStretchableImage(*f.view, pal::testing::ninePatchImage(4, kNineColours));
  // The range ends at 8 + 10 = 18, past the image's width of 12. Not even the caps are drawn, so
  // the window stays clear at all three points.
  f.cell->setHorizontalFlexibleRange({8, 10});
  const Ref<Image> shot = f.render();
  for (double x : {1.0, 20.0, 38.0}) {
    EXPECT_EQ(f.at(shot, x, 6), pal::testing::kClear) << x;
  }
}

TEST(ColourImageCell, WithoutRangesOrStretchableImageItDrawsThePlainImage) {
  StretchFixture f({12, 12});
  f.view->setImage(pal::testing::solidImage(12, 12, Color::greenColor()));
  EXPECT_EQ(f.at(f.render(), 6, 6), bytes(Color::greenColor()));
  // A stretchable image without ranges still leaves the plain image's drawing.
  Stretchable::setStretchableImage(*f.view, pal::testing::solidImage(12, 12, Color::redColor()));
  EXPECT_EQ(f.at(f.render(), 6, 6), bytes(Color::greenColor()));
  // One range is enough to switch to the stretchable image. The plain green image is still set,
  // but the red one now takes its place.
  f.cell->setHorizontalFlexibleRange({2, 2});
  EXPECT_EQ(f.at(f.render(), 6, 6), bytes(Color::redColor()));
}

TEST(ColourImageStretchable, GoesToTheCellOnlyWhenItIsAStretchableCell) {
  StretchFixture f({10, 10});
  const Ref<Image> image = pal::testing::solidImage(4, 4, Color::redColor());
  // Drawn once beforehand, so that the need for display checked below comes from setting the
  // image.
  f.view->display();
  Stretchable::setStretchableImage(*f.view, image);
  EXPECT_EQ(f.cell->stretchableImage(), image);
  EXPECT_EQ(Stretchable::stretchableImage(*f.view), image);
  // The stretchable image is kept in the cell alone and does not become the view's plain image.
  EXPECT_FALSE(f.view->image());
  EXPECT_TRUE(f.view->needsDisplay());

  auto plain = std::make_shared<pal::ImageView>(pal::Rect{0, 0, 10, 10});
  // With an ordinary cell the image becomes the view's plain image, and the getter reads it back
  // from there, so callers need not know which cell a view has.
  Stretchable::setStretchableImage(*plain, image);
  EXPECT_EQ(plain->image(), image);
  EXPECT_EQ(Stretchable::stretchableImage(*plain), image);
}

}  // namespace
