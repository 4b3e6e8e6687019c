/*
 * Draws known shapes, pictures and text and reads the result back pixel by pixel. One group of
 * tests builds a tree of views, lets the window display it and looks at the window's backing
 * image; the others draw straight into a bitmap context and take the picture with makeImage.
 * Positions come in two forms: pixelAtPoint takes points from the bottom-left, while pixelAt on an
 * image counts pixel rows from the top. Colours are compared as premultiplied bytes, exactly where
 * edges fall on whole pixels and with a small tolerance where blending or interpolation rounds.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "pal/foundation/Bundle.h"
#include "pal/ui/AttributedString.h"
#include "pal/ui/BezierPath.h"
#include "pal/ui/Gradient.h"
#include "pal/ui/ImageView.h"
#include "pal/ui/PNGCodec.h"
#include "pal/ui/PartImages.h"
#include "pal/ui/Window.h"
#include "pal/ui/tests/DrawingTestSupport.h"

namespace pal {
namespace {

using testing::bytes;
using testing::FilledView;
using testing::kClear;
using testing::Pixel;
using testing::pixelAtPoint;

// These colours are opaque, so their premultiplied bytes equal their plain ones and a drawn pixel
// can be compared exactly.
const Pixel kRed = bytes(Color::redColor());
const Pixel kGreen = bytes(Color::greenColor());
const Pixel kBlue = bytes(Color::blueColor());
const Pixel kWhite = bytes(Color::whiteColor());

// The red view covers 10..30 both ways and the white one 50..90. As the white view is flipped, its
// child at (0, 0) lands at x 50..60 and y 80..90 in the window, not at the bottom.
TEST(DrawingTree, FlippedAndUnflippedChildrenSitWhereTheirFramesSay) {
  auto window = Window::make({100, 100});
  auto unflipped = std::make_shared<FilledView>(Rect(10, 10, 20, 20), Color::redColor());
  auto flipped = std::make_shared<FilledView>(Rect(50, 50, 40, 40), Color::whiteColor(), true);
  // In the flipped view, y 0 is its top edge: the grandchild lies in its top-left corner.
  auto grandchild = std::make_shared<FilledView>(Rect(0, 0, 10, 10), Color::blueColor());
  flipped->addSubview(grandchild);
  window->contentView()->addSubview(unflipped);
  window->contentView()->addSubview(flipped);
  window->display();
  const Ref<Image> image = window->backingImage();

  // Most points lie half a point inside or outside an edge, so a view placed a single pixel off
  // fails the test.
  struct Case {
    double x, y;
    Pixel expected;
  } cases[] = {
      {10.5, 10.5, kRed},   {29.5, 29.5, kRed},   {9.5, 10.5, kClear},  {30.5, 20, kClear},
      {50.5, 89.5, kBlue},  {59.5, 80.5, kBlue},  {50.5, 79.5, kWhite}, {60.5, 89.5, kWhite},
      {50.5, 50.5, kWhite}, {89.5, 89.5, kWhite}, {90.5, 89.5, kClear},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pixelAtPoint(*image, c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
}

TEST(DrawingTree, HiddenViewsAndTheirSubviewsAreNotDrawn) {
  auto window = Window::make({40, 40});
  auto hidden = std::make_shared<FilledView>(Rect(0, 0, 20, 20), Color::redColor());
  // This view is not hidden itself. It must stay undrawn because its superview is.
  auto insideHidden = std::make_shared<FilledView>(Rect(0, 0, 10, 10), Color::blueColor());
  hidden->addSubview(insideHidden);
  hidden->setHidden(true);
  auto shown = std::make_shared<FilledView>(Rect(20, 20, 20, 20), Color::greenColor());
  window->contentView()->addSubview(hidden);
  window->contentView()->addSubview(shown);
  window->display();
  const Ref<Image> image = window->backingImage();
  EXPECT_EQ(pixelAtPoint(*image, 5, 5), kClear);
  EXPECT_EQ(pixelAtPoint(*image, 15, 15), kClear);
  EXPECT_EQ(pixelAtPoint(*image, 25, 25), kGreen);
  // Transparent pixels alone could mean that something was painted and then covered or cleared.
  // The counters show that drawRect was not called at all.
  EXPECT_EQ(hidden->drawCount, 0);
  EXPECT_EQ(insideHidden->drawCount, 0);
}

// The child reaches from -10 to 40 in its parent, which is 10 to 60 in the window. Clipped to the
// parent it may show at 20..40, so (15, 15) and (45, 45) would be red without the clip.
TEST(DrawingTree, SubviewsAreClippedToTheirSuperviewsFrame) {
  auto window = Window::make({60, 60});
  auto parent = std::make_shared<FilledView>(Rect(20, 20, 20, 20), Color::whiteColor());
  auto overflowing = std::make_shared<FilledView>(Rect(-10, -10, 50, 50), Color::redColor());
  parent->addSubview(overflowing);
  window->contentView()->addSubview(parent);
  window->display();
  const Ref<Image> image = window->backingImage();
  EXPECT_EQ(pixelAtPoint(*image, 20.5, 20.5), kRed);
  EXPECT_EQ(pixelAtPoint(*image, 39.5, 39.5), kRed);
  EXPECT_EQ(pixelAtPoint(*image, 15, 15), kClear);
  EXPECT_EQ(pixelAtPoint(*image, 45, 45), kClear);
  EXPECT_EQ(pixelAtPoint(*image, 19.5, 30), kClear);
}

// The frame is 20 points wide and the bounds are 10, so one unit inside covers two points. The
// content at 10..15 appears at (10 - 10) * 2 = 0 to (15 - 10) * 2 = 10, and the scroller's own
// white begins at 10.
TEST(DrawingTree, BoundsOriginAndScaleMoveWhatAViewShows) {
  auto window = Window::make({40, 40});
  auto scroller = std::make_shared<FilledView>(Rect(0, 0, 20, 20), Color::whiteColor());
  auto content = std::make_shared<FilledView>(Rect(10, 10, 5, 5), Color::redColor());
  scroller->addSubview(content);
  scroller->setBoundsOrigin({10, 10});  // the content now shows at the scroller's origin
  scroller->setBoundsSize({10, 10});    // and twice as large
  window->contentView()->addSubview(scroller);
  window->display();
  const Ref<Image> image = window->backingImage();
  EXPECT_EQ(pixelAtPoint(*image, 0.5, 0.5), kRed);
  EXPECT_EQ(pixelAtPoint(*image, 9.5, 9.5), kRed);
  EXPECT_EQ(pixelAtPoint(*image, 10.5, 10.5), kWhite);
}

TEST(DrawingTree, TwiceTheScaleDoublesThePixelsButNotTheLayout) {
  auto window = Window::make({50, 50}, 2);
  window->contentView()->addSubview(std::make_shared<FilledView>(Rect(10, 10, 20, 20), Color::redColor()));
  window->display();
  const Ref<Image> image = window->backingImage();
  // Asserted first, because the pixel positions below make sense only in an image of 100 x 100.
  ASSERT_EQ(image->width(), 100);
  ASSERT_EQ(image->height(), 100);
  // Pixel columns 20..59 and rows from the bottom 20..59 are red.
  EXPECT_EQ(image->pixelAt(20, 99 - 20), kRed);
  // The square ends at point 30, so pixel 30 * 2 = 60 is the first one outside and 59 the last red
  // one. The 99 - n turns a row counted from the bottom into one counted from the top.
  EXPECT_EQ(image->pixelAt(59, 99 - 59), kRed);
  EXPECT_EQ(image->pixelAt(19, 99 - 20), kClear);
  EXPECT_EQ(image->pixelAt(60, 99 - 59), kClear);
}

TEST(DrawingTree, DisplayIfNeededDrawsOnlyWhenSomethingIsMarked) {
  auto window = Window::make({40, 40});
  auto a = std::make_shared<FilledView>(Rect(0, 0, 20, 20), Color::redColor());
  auto b = std::make_shared<FilledView>(Rect(20, 20, 20, 20), Color::blueColor());
  window->contentView()->addSubview(a);
  window->contentView()->addSubview(b);
  int requests = 0;
  window->setNeedsDisplayHandler([&requests] { ++requests; });
  // The fresh window has its first drawing still to do. Once that is done nothing is marked, and
  // the second call returns false without drawing.
  EXPECT_TRUE(window->displayIfNeeded());
  EXPECT_FALSE(window->displayIfNeeded());
  // The counts are taken as a starting point, so the test does not depend on how often the first
  // display called drawRect.
  const int aDraws = a->drawCount;
  const int bDraws = b->drawCount;
  a->setNeedsDisplayInRect(Rect(0, 0, 5, 5));
  a->setNeedsDisplayInRect(Rect(5, 5, 5, 5));
  EXPECT_EQ(requests, 1);  // one request until the next display
  EXPECT_TRUE(window->displayIfNeeded());
  EXPECT_EQ(a->drawCount, aDraws + 1);
  // The two marked squares touch at a corner and are drawn in one pass, with their common bounding
  // box (0, 0, 10, 10) as the dirty rectangle.
  EXPECT_EQ(a->lastDirty, Rect(0, 0, 10, 10));
  EXPECT_EQ(b->drawCount, bDraws);  // outside the marked part
  // Drawing clears the mark; if it did not, each displayIfNeeded would draw again.
  EXPECT_FALSE(a->needsDisplay());
}

// A view that changes its frame is repainted where it was and where it is: shrinking leaves nothing of it
// beside its new frame, and a redraw it asked for before it grew covers its whole new frame.
TEST(DrawingTree, AFrameChangeRepaintsTheOldAndTheNewPlace) {
  struct Case {
    const char* name;
    Rect from;
    Rect to;
  };
  // When the box shrinks, x 10..30 must be cleared. When it grows, the redraw marked for 0..10 has
  // to reach 30. When it moves, the two places do not overlap, and both need repainting.
  const Case cases[] = {
      {"shrinks", Rect(0, 0, 30, 10), Rect(0, 0, 10, 10)},
      {"grows", Rect(0, 0, 10, 10), Rect(0, 0, 30, 10)},
      {"moves", Rect(0, 0, 10, 10), Rect(20, 20, 10, 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto window = Window::make({40, 40});
    auto box = std::make_shared<FilledView>(c.from, Color::redColor());
    window->contentView()->addSubview(box);
    window->display();
    // The box changes its colour (a redraw of its bounds as they are now), then its frame.
    box->setColor(Color::blueColor());
    // The order is the point here: the mark is made against the old bounds, and the frame changes
    // before anything is drawn.
    box->setNeedsDisplay(true);
    box->setFrame(c.to);
    EXPECT_TRUE(window->displayIfNeeded());
    const Ref<Image> image = window->backingImage();
    // Visits the centre of each pixel in the window, so old red left behind is caught as surely as
    // a part of the new frame that was not painted.
    for (double x = 0.5; x < 40; x += 1) {
      for (double y = 0.5; y < 40; y += 1) {
        const bool inside = c.to.containsPoint({x, y});
        ASSERT_EQ(pixelAtPoint(*image, x, y), inside ? kBlue : kClear) << x << ", " << y;
      }
    }
  }
}

TEST(DrawingTree, CacheDisplayInRectShowsTheViewAndItsSubviewsOnly) {
  auto window = Window::make({60, 60});
  auto background = std::make_shared<FilledView>(Rect(0, 0, 60, 60), Color::whiteColor());
  auto cell = std::make_shared<FilledView>(Rect(10, 10, 30, 30), Color::blueColor(), true);
  cell->addSubview(std::make_shared<FilledView>(Rect(0, 0, 10, 10), Color::redColor()));
  background->addSubview(cell);
  window->contentView()->addSubview(background);
  // The window has not been displayed, so the snapshot must draw the cell by itself. At scale 2
  // its 30 points become 60 pixels, and the white view behind it must not show through.
  const Ref<Image> snapshot = cell->cacheDisplayInRect(cell->bounds(), 2);
  ASSERT_TRUE(snapshot);
  EXPECT_EQ(snapshot->width(), 60);
  EXPECT_EQ(snapshot->pixelAt(0, 0), kRed);  // the flipped cell's top-left subview
  EXPECT_EQ(snapshot->pixelAt(59, 59), kBlue);
  // An empty rectangle has no pixels to hold, so the result is null and not an image of size zero.
  EXPECT_EQ(cell->cacheDisplayInRect(Rect()), nullptr);
}

// The corner's circle has its centre at (10, 10). The point (1.5, 1.5) is 8.5 * 1.414 = 12 away
// from it, outside the radius of 10, while (8, 8) is 2.8 away and filled. The points at the middle
// of the edges show that the straight sides reach the border.
TEST(DrawingContext, RoundedRectsLeaveTheCornersOutsideTheRadiusTransparent) {
  auto context = GraphicsContext::makeBitmap({40, 40});
  context->setFillColor(Color::redColor());
  BezierPath::withRoundedRect(Rect(0, 0, 40, 40), 10, 10).fill(*context);
  const Ref<Image> image = context->makeImage();
  struct Case {
    double x, y;
    Pixel expected;
  } cases[] = {{0.5, 0.5, kClear}, {39.5, 39.5, kClear}, {0.5, 39.5, kClear}, {1.5, 1.5, kClear},
               {20, 0.5, kRed},    {0.5, 20, kRed},      {20, 20, kRed},      {8, 8, kRed}};
  for (const Case& c : cases) {
    EXPECT_EQ(pixelAtPoint(*image, c.x, c.y), c.expected) << c.x << ", " << c.y;
  }
}

TEST(DrawingContext, StrokesAreCentredOnThePathAndDashesLeaveGaps) {
  auto context = GraphicsContext::makeBitmap({40, 40});
  context->setStrokeColor(Color::blueColor());
  BezierPath frame = BezierPath::withRect(Rect(10, 10, 20, 20));
  // A 4-point line on the edge at x 10 covers 8..12, half on each side. The samples at 8.5 and
  // 11.5 test both halves, and the untouched middle shows that stroking does not fill.
  frame.setLineWidth(4);
  frame.stroke(*context);
  BezierPath dashed;
  dashed.moveTo({0, 2});
  dashed.lineTo({40, 2});
  dashed.setLineWidth(2);
  // 5 points drawn, 5 left out, starting at phase 0: x 0..5 is ink and 5..10 a gap, so 2.5 is blue
  // and 7.5 empty. With a width of 2 the line covers y 1..3.
  dashed.setLineDash({5, 5}, 0);
  dashed.stroke(*context);
  const Ref<Image> image = context->makeImage();
  EXPECT_EQ(pixelAtPoint(*image, 8.5, 20), kBlue);   // outer half of the line
  EXPECT_EQ(pixelAtPoint(*image, 11.5, 20), kBlue);  // inner half
  EXPECT_EQ(pixelAtPoint(*image, 20, 20), kClear);
  EXPECT_EQ(pixelAtPoint(*image, 2.5, 2), kBlue);
  EXPECT_EQ(pixelAtPoint(*image, 7.5, 2), kClear);
}

// Both halves are filled with a fully transparent colour over red. Copy writes the transparent
// pixels and so erases; SourceOver adds nothing and leaves the red. Erasing therefore needs Copy.
TEST(DrawingContext, CopyReplacesPixelsWhereSourceOverBlends) {
  auto context = GraphicsContext::makeBitmap({20, 10});
  context->setFillColor(Color::redColor());
  context->fillRect(Rect(0, 0, 20, 10));
  context->setFillColor(Color::clearColor());
  context->fillRect(Rect(0, 0, 10, 10), CompositingOperation::Copy);
  context->fillRect(Rect(10, 0, 10, 10), CompositingOperation::SourceOver);
  const Ref<Image> image = context->makeImage();
  EXPECT_EQ(pixelAtPoint(*image, 5, 5), kClear);
  EXPECT_EQ(pixelAtPoint(*image, 15, 5), kRed);
}

TEST(DrawingContext, ClippingLimitsFillsAndRestoreLiftsIt) {
  auto context = GraphicsContext::makeBitmap({20, 20});
  context->saveGraphicsState();
  context->clipToRect(Rect(0, 0, 10, 10));
  context->setFillColor(Color::redColor());
  context->fillRect(Rect(0, 0, 20, 20));
  context->restoreGraphicsState();
  EXPECT_EQ(context->fillColor(), Color::blackColor());  // the colour was part of the saved state
  context->setFillColor(Color::blueColor());
  // This square lies wholly outside the earlier clip, so it can appear only if restoring lifted
  // the clip along with the colour.
  context->fillRect(Rect(15, 15, 5, 5));
  const Ref<Image> image = context->makeImage();
  EXPECT_EQ(pixelAtPoint(*image, 5, 5), kRed);
  // The first fill covered the whole bitmap, and (12, 12) is just past the clip's edge at 10. It
  // would be red had the clip been ignored.
  EXPECT_EQ(pixelAtPoint(*image, 12, 12), kClear);
  EXPECT_EQ(pixelAtPoint(*image, 17, 17), kBlue);
}

// The angle is measured in the context's own coordinates: 0 runs towards greater x and 90 towards
// greater y. A flipped context has y growing downwards, so the same 90 runs down the bitmap.
TEST(DrawingGradient, EndsCarryTheFirstAndLastColoursAlongTheAngle) {
  const Gradient gradient({Color::redColor(), Color::blueColor()});
  struct Case {
    double angle;
    bool flipped;
    Point firstEnd, lastEnd;  // in points of the bitmap, from the bottom-left
  } cases[] = {
      {0, false, {0.5, 50}, {99.5, 50}},
      {90, false, {50, 0.5}, {50, 99.5}},  // upwards in an unflipped context
      {90, true, {50, 99.5}, {50, 0.5}},   // downwards in a flipped one
      {180, false, {99.5, 50}, {0.5, 50}},
  };
  for (const Case& c : cases) {
    auto context = GraphicsContext::makeBitmap({100, 100});
    if (c.flipped) {
      // Flipping needs the height, as it moves the origin to the top edge before turning the y
      // axis over.
      context->flip(100);
    }
    gradient.drawInRect(*context, Rect(0, 0, 100, 100), c.angle);
    const Ref<Image> image = context->makeImage();
    const Pixel first = pixelAtPoint(*image, c.firstEnd.x, c.firstEnd.y);
    const Pixel last = pixelAtPoint(*image, c.lastEnd.x, c.lastEnd.y);
    // The pixel's centre is half a point in from the end, 0.5 / 100 of the way, so the colour has
    // already moved by about 1 of 255. The limits of 250 and 5 allow for that.
    EXPECT_GE(first[0], 250) << c.angle;
    EXPECT_LE(first[2], 5) << c.angle;
    EXPECT_LE(last[0], 5) << c.angle;
    EXPECT_GE(last[2], 250) << c.angle;
  }
}

TEST(DrawingGradient, LocationsPlaceTheStops) {
  // The second stop at 0.25 ends the blend at x 25 of 100, and from there on the last colour
  // continues. Halfway, at 12.5, red and blue are equal, about 128 each.
  const Gradient gradient({Color::redColor(), Color::blueColor()}, {0, 0.25});
  auto context = GraphicsContext::makeBitmap({100, 10});
  gradient.drawInRect(*context, Rect(0, 0, 100, 10), 0);
  const Ref<Image> image = context->makeImage();
  EXPECT_EQ(pixelAtPoint(*image, 50, 5), kBlue);  // past the last stop
  const Pixel middle = pixelAtPoint(*image, 12.5, 5);
  EXPECT_NEAR(middle[0], 128, 6);
  EXPECT_NEAR(middle[2], 128, 6);
  // The same blend without drawing: 0.125 is half of 0.25, so red has fallen to 0.5.
  EXPECT_EQ(gradient.interpolatedColorAtLocation(0.125).red, 0.5);
  // Locations that do not pair with the colours are replaced by even ones.
  EXPECT_EQ(Gradient({Color::redColor(), Color::blueColor()}, {0.3}).locations(),
            (std::vector<double>{0, 1}));
}

TEST(DrawingImage, SubRectAndOpacityAndUprightInBothOrientations) {
  // Top row red | green, bottom row blue | white.
  const Color::Bytes r = Color::redColor().premultipliedBytes(), g = Color::greenColor().premultipliedBytes(),
                     b = Color::blueColor().premultipliedBytes(),
                     w = Color::whiteColor().premultipliedBytes();
  const std::vector<std::uint8_t> pixels{r.r, r.g, r.b, r.a, g.r, g.g, g.b, g.a,
                                         b.r, b.g, b.b, b.a, w.r, w.g, w.b, w.a};
  // The rows are given from the top, and 8 is the number of bytes in one row: 2 pixels of 4 bytes.
  const Ref<Image> quad = Image::makeWithPixels(2, 2, 8, pixels.data(), pixels.size());
  for (bool flipped : {false, true}) {
    auto context = GraphicsContext::makeBitmap({20, 20});
    if (flipped) {
      context->flip(20);
    }
    context->drawImage(*quad, Rect(0, 0, 20, 20));
    const Ref<Image> image = context->makeImage();
    EXPECT_EQ(image->pixelAt(0, 0), kRed) << flipped;  // the image's top-left stays at the top-left
    // White belongs to the bottom-right. Checking two opposite corners rules out a picture that is
    // mirrored either way.
    EXPECT_EQ(image->pixelAt(19, 19), kWhite) << flipped;
  }
  auto context = GraphicsContext::makeBitmap({10, 10});
  // The source rectangle counts from the image's bottom-left: (1, 0) is the white pixel.
  context->drawImage(*quad, Rect(0, 0, 10, 10), Rect(1, 0, 1, 1));
  EXPECT_EQ(context->makeImage()->pixelAt(5, 5), kWhite);
  auto faded = GraphicsContext::makeBitmap({10, 10});
  // (0, 1) counted from the bottom-left is the upper row, so this is the red pixel. At opacity 0.5
  // both its red and its alpha come to about 128, because the bytes are premultiplied.
  faded->drawImage(*quad, Rect(0, 0, 10, 10), Rect(0, 1, 1, 1), CompositingOperation::SourceOver, 0.5);
  const Pixel half = faded->makeImage()->pixelAt(5, 5);
  EXPECT_NEAR(half[0], 128, 1);
  EXPECT_NEAR(half[3], 128, 1);
}

TEST(DrawingImage, TheDoubleResolutionPictureIsDrawnWhereAPointCoversTwoPixels) {
  // A 4 x 2 red picture whose double-resolution one is green on the left half and blue on the right.
  const Ref<Image> picture = testing::solidImage(4, 2, Color::redColor());
  const Ref<Image> sharper = testing::solidImage(8, 4, Color::greenColor());
  auto right = testing::solidImage(4, 4, Color::blueColor());
  // Builds the sharper picture by drawing: green over all 8 x 4 pixels, then blue over x 4..8. Its
  // halves differ, so the cases below can also tell which part of it was taken.
  auto halves = GraphicsContext::makeBitmap({8, 4});
  halves->drawImage(*sharper, Rect(0, 0, 8, 4));
  halves->drawImage(*right, Rect(4, 0, 4, 4));
  // 9 x 4 is not twice 4 x 2, so the picture is refused and nothing is stored.
  EXPECT_FALSE(picture->setDoubleResolution(testing::solidImage(9, 4, Color::greenColor())));
  EXPECT_EQ(picture->doubleResolution(), nullptr);
  ASSERT_TRUE(picture->setDoubleResolution(halves->makeImage()));

  // What decides is how many device pixels one picture pixel covers, from the context's scale and
  // the stretch together. Drawing 4 x 2 into 8 x 4 at scale 1 gives 2, just like drawing it at its
  // own size at scale 2.
  struct Case {
    double scale;
    Rect dest;
    std::optional<Rect> src;
    Pixel left, rightSide;  // at the visual left and right ends of the drawing's middle row
  } cases[] = {
      {1, Rect(0, 0, 4, 2), std::nullopt, kRed, kRed},     // one pixel a point: the picture itself
      {2, Rect(0, 0, 4, 2), std::nullopt, kGreen, kBlue},  // two: the sharper one
      {1, Rect(0, 0, 8, 4), std::nullopt, kGreen, kBlue},  // stretched at 1x: the sharper one too
      {1, Rect(0, 0, 2, 1), std::nullopt, kRed, kRed},     // shrunk: the picture itself
      // A part in the picture's own pixels maps to the same part of the sharper one.
      {2, Rect(0, 0, 2, 2), Rect(2, 0, 2, 2), kBlue, kBlue},
      {2, Rect(0, 0, 2, 2), Rect(0, 0, 2, 2), kGreen, kGreen},
  };
  for (const Case& c : cases) {
    // The bitmap is exactly as large as the drawing, so its first and last columns are the
    // drawing's two ends. A part starting at x 2 of the 4-wide picture begins at 4 in the 8-wide
    // one, which is where the blue starts.
    auto context = GraphicsContext::makeBitmap({c.dest.width(), c.dest.height()}, c.scale);
    context->drawImage(*picture, c.dest, c.src);
    const Ref<Image> image = context->makeImage();
    const int row = image->height() / 2;
    EXPECT_EQ(image->pixelAt(0, row), c.left) << c.scale << " " << c.dest.width();
    EXPECT_EQ(image->pixelAt(image->width() - 1, row), c.rightSide) << c.scale << " " << c.dest.width();
  }
}

// Under a clip only part of the picture is converted for drawing; what shows through the clip is the same
// as with no clip, whatever the orientation, stretch, part or scale, and nothing shows outside it.
TEST(DrawingImage, AClippedDrawingShowsTheSamePixelsAsAWholeOne) {
  // Every pixel differs from its neighbours, so a picture placed a pixel off shows.
  constexpr int kWidth = 48, kHeight = 36;
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) {
      // The largest values are 47 * 5 = 235 and 35 * 7 = 245, so red rises steadily along a row
      // and green down a column without wrapping round.
      pixels.insert(pixels.end(), {std::uint8_t(x * 5), std::uint8_t(y * 7), std::uint8_t((x * y) % 251), 255});
    }
  }
  const Ref<Image> picture = Image::makeWithPixels(kWidth, kHeight, kWidth * 4, pixels.data(), pixels.size());
  struct Case {
    bool flipped;
    double scale;
    Rect dest;
    std::optional<Rect> src;
    Rect clip;
  } cases[] = {
      {false, 1, Rect(0, 0, 48, 36), std::nullopt, Rect(10, 7, 13, 9)},  // one pixel a point
      {true, 1, Rect(0, 0, 48, 36), std::nullopt, Rect(10, 7, 13, 9)},
      {false, 1, Rect(4, 3, 96, 72), std::nullopt, Rect(30, 40, 21, 17)},  // stretched
      {true, 2, Rect(4, 3, 96, 72), std::nullopt, Rect(30, 40, 21, 17)},
      {false, 1, Rect(2, 2, 20, 15), std::nullopt, Rect(5, 6, 9, 5)},  // shrunk
      {true, 1, Rect(0, 0, 60, 40), Rect(8, 5, 20, 12), Rect(12, 9, 30, 20)},  // a part
      {false, 1, Rect(0, 0, 48, 36), std::nullopt, Rect(40, 30, 30, 30)},  // the clip runs past the edge
  };
  for (const Case& c : cases) {
    const Size size{100, 80};
    auto whole = GraphicsContext::makeBitmap(size, c.scale);
    auto clipped = GraphicsContext::makeBitmap(size, c.scale);
    if (c.flipped) {
      // The flip comes before the clip and the drawing, so both are given in flipped coordinates
      // and the clip falls on the same part of the picture.
      whole->flip(size.height);
      clipped->flip(size.height);
    }
    // The unclipped drawing is the reference. Comparing the two keeps the test independent of how
    // stretching chooses its colours.
    whole->drawImage(*picture, c.dest, c.src);
    clipped->clipToRect(c.clip);
    clipped->drawImage(*picture, c.dest, c.src);
    const Ref<Image> expected = whole->makeImage();
    const Ref<Image> drawn = clipped->makeImage();
    // Counts the compared pixels. Without the check after the loops, a clip that missed the bitmap
    // would pass with nothing compared.
    int inside = 0;
    for (int y = 0; y < drawn->height(); ++y) {
      for (int x = 0; x < drawn->width(); ++x) {
        // The point at the pixel's centre, in the context's own coordinates.
        const double px = (x + 0.5) / c.scale;
        // At scale 2, pixel row 61 has its centre (61 + 0.5) / 2 = 30.75 points below the top. A
        // flipped context uses that as y directly; an unflipped one counts from the bottom, 80 -
        // 30.75 = 49.25.
        const double down = (y + 0.5) / c.scale;
        const double py = c.flipped ? down : size.height - down;
        if (c.clip.containsPoint(Point{px, py})) {
          ++inside;
          // Stretched pictures are interpolated in fixed point from the converted part's own origin: a
          // channel may round one step apart.
          const Pixel got = drawn->pixelAt(x, y), want = expected->pixelAt(x, y);
          for (int channel = 0; channel < 4; ++channel) {
            ASSERT_NEAR(got[channel], want[channel], 1) << c.dest.width() << " at " << x << "," << y;
          }
        } else {
          // Exact, with no tolerance: the clips lie on whole points and the scales are whole
          // numbers, so no pixel is partly covered at the clip's edge.
          ASSERT_EQ(drawn->pixelAt(x, y), kClear) << c.dest.width() << " at " << x << "," << y;
        }
      }
    }
    EXPECT_GT(inside, 0);
  }
}

// The bundle's named images carry their @2x files: at a backing scale of 2 a window shows the @2x file's
// own pixels, at 1 the 1x file's.
TEST(DrawingImage, NamedImagesDrawTheirAt2xFileAtScale2) {
  const std::string name = "ico_Popout_play_normal";
  const Ref<Image> image = Image::imageNamed(name);
  ASSERT_NE(image, nullptr);
  const auto resources = Bundle::mainBundle()->resourcePath();
  // Both files are also read directly, as a reference that does not pass through the lookup by
  // name.
  const Ref<Image> one = Image::contentsOfFile(resources / (name + ".png"));
  const Ref<Image> two = Image::contentsOfFile(resources / (name + "@2x.png"));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  ASSERT_NE(image->doubleResolution(), nullptr);
  EXPECT_EQ(image->doubleResolution()->pixels(), two->pixels());
  EXPECT_EQ(Image::imageNamed("no_such_image"), nullptr);
  for (const auto& [scale, file] : {std::pair{1.0, one}, std::pair{2.0, two}}) {
    // The window's size in points is that of the 1x image at both scales. Its backing image thus
    // has one pixel for each pixel of the file that should be used.
    auto window = Window::make({double(image->width()), double(image->height())}, scale);
    auto view = std::make_shared<ImageView>(window->contentView()->bounds());
    view->setImage(image);
    window->contentView()->addSubview(view);
    window->display();
    const Ref<Image> shown = window->backingImage();
    ASSERT_EQ(shown->width(), file->width()) << scale;
    ASSERT_EQ(shown->height(), file->height()) << scale;
    // Whole pixel buffers are compared, so even a slight resampling on the way to the window would
    // fail.
    EXPECT_EQ(shown->pixels(), file->pixels()) << scale;
  }
}

TEST(DrawingImage, NinePartKeepsCornersUnscaledAndStretchesTheRest) {
  const std::array<Color, 9> colors{Color::redColor(),    Color::greenColor(),  Color::blueColor(),
                                    Color::yellowColor(), Color::whiteColor(),  Color::blackColor(),
                                    Color::grayColor(),   Color::orangeColor(), Color::deviceRGB(0, 1, 1)};
  const Ref<Image> patch = testing::ninePatchImage(4, colors);  // 12 x 12, 4-pixel blocks
  for (bool flipped : {false, true}) {
    auto context = GraphicsContext::makeBitmap({60, 40});
    if (flipped) {
      context->flip(40);
    }
    // The corners keep their 4 x 4 pixels. The middle column stretches from 4 to 60 - 8 = 52
    // pixels and the middle row from 4 to 40 - 8 = 32.
    drawImageWithCapInsets(*context, *patch, EdgeInsets{4, 4, 4, 4}, Rect(0, 0, 60, 40));
    const Ref<Image> image = context->makeImage();
    // The output splits into columns 0..3, 4..55 and 56..59 and rows 0..3, 4..35 and 36..39. The
    // block number is row * 3 + column: (55, 36) is in the last row and middle column, so 2 * 3 +
    // 1 = 7. Pixels on both sides of a seam are checked, so colour bleeding from one block into
    // the next would show.
    struct Case {
      int x, y;  // image pixels from the visual top-left
      std::size_t block;
    } cases[] = {{0, 0, 0},   {3, 3, 0},   {4, 0, 1},  {55, 3, 1}, {56, 0, 2},  {59, 3, 2},  {0, 4, 3},
                 {30, 20, 4}, {59, 35, 5}, {3, 36, 6}, {4, 36, 7}, {59, 39, 8}, {56, 36, 8}, {55, 36, 7}};
    for (const Case& c : cases) {
      EXPECT_EQ(image->pixelAt(c.x, c.y), bytes(colors[c.block])) << flipped << " " << c.x << ", " << c.y;
    }
  }
}

TEST(DrawingImage, ThreePartKeepsCapsAtTheirWidthAndShrinksThemWhenTooWide) {
  const Ref<Image> start = testing::solidImage(5, 5, Color::redColor());
  const Ref<Image> middle = testing::solidImage(1, 5, Color::greenColor());
  const Ref<Image> end = testing::solidImage(5, 5, Color::blueColor());
  auto context = GraphicsContext::makeBitmap({40, 10});
  // The caps keep their width of 5, so red covers x 0..4, green 5..34 and blue 35..39. The
  // pictures are 5 high but the rectangle is 10, and the samples in rows 0 and 9 show that they
  // are stretched to its full height.
  drawThreePartImage(*context, Rect(0, 0, 40, 10), start.get(), middle.get(), end.get(), false);
  Ref<Image> image = context->makeImage();
  EXPECT_EQ(image->pixelAt(4, 5), kRed);
  EXPECT_EQ(image->pixelAt(5, 5), kGreen);
  EXPECT_EQ(image->pixelAt(34, 9), kGreen);
  EXPECT_EQ(image->pixelAt(35, 0), kBlue);
  auto narrow = GraphicsContext::makeBitmap({6, 10});
  // Two caps of 5 do not fit into a width of 6. They have to shrink so that both ends still
  // appear, instead of one covering the other.
  drawThreePartImage(*narrow, Rect(0, 0, 6, 10), start.get(), middle.get(), end.get(), false);
  image = narrow->makeImage();
  EXPECT_EQ(image->pixelAt(0, 5), kRed);
  EXPECT_EQ(image->pixelAt(5, 5), kBlue);
  auto vertical = GraphicsContext::makeBitmap({10, 40});
  // With the last argument true the pieces are stacked along the height of 40 and stretched across
  // the width.
  drawThreePartImage(*vertical, Rect(0, 0, 10, 40), start.get(), middle.get(), end.get(), true);
  image = vertical->makeImage();
  EXPECT_EQ(image->pixelAt(5, 0), kRed);  // the start cap at the visual top
  EXPECT_EQ(image->pixelAt(5, 20), kGreen);
  EXPECT_EQ(image->pixelAt(5, 39), kBlue);
}

TEST(DrawingText, MeasuringGrowsWithTheTextAndWrapsAtTheWidth) {
  const TextAttributes attributes{Font::systemFont(13), Color::blackColor(), {}};
  const AttributedString shortText("Play", attributes);
  const AttributedString longText("Play the next item in the list when this one ends", attributes);
  const Size shortSize = shortText.size();
  const Size longSize = longText.size();
  EXPECT_GT(shortSize.width, 0);
  EXPECT_GT(longSize.width, shortSize.width);
  // Both texts are a single line in the same font, so the height must not depend on how long the
  // text is.
  EXPECT_NEAR(longSize.height, shortSize.height, 0.5);
  EXPECT_EQ(AttributedString("", attributes).size().width, 0);

  const unsigned options = StringDrawingUsesLineFragmentOrigin | StringDrawingTruncatesLastVisibleLine;
  // The height of 1e9 stands for no limit, so nothing is cut off and the wrapped height can be
  // measured in full.
  const Rect wrapped = longText.boundingRectWithSize({80, 1e9}, options);
  EXPECT_LE(wrapped.width(), 80);
  // The sentence needs at least three lines at 80 points; the half point allows for rounding of
  // the line heights.
  EXPECT_GE(wrapped.height(), 3 * shortSize.height - 0.5);
  // Callers may pass the largest double to mean any width. It has to act as no wrapping at all and
  // must not upset the measuring by its size.
  const Rect unlimited = longText.boundingRectWithSize({std::numeric_limits<double>::max(), 1e9}, options);
  EXPECT_NEAR(unlimited.height(), shortSize.height, 0.5);
  // Without line-fragment origin: one line whatever the width, measured from the baseline.
  const Rect singleLine = longText.boundingRectWithSize({80, 1e9}, 0);
  EXPECT_NEAR(singleLine.height(), shortSize.height, 0.5);
  // Measured from the baseline, the part of the line below it has negative y, so the rectangle
  // begins under 0.
  EXPECT_LT(singleLine.minY(), 0);
  // A larger font measures larger.
  const AttributedString larger("Play", TextAttributes{Font::systemFont(26), Color::blackColor(), {}});
  EXPECT_GT(larger.size().height, shortSize.height * 1.5);
  // Truncating modes keep one line per paragraph.
  TextAttributes truncating = attributes;
  // Set on a copy, so the attributes shared by the measurements above stay as they were.
  truncating.paragraphStyle.lineBreakMode = LineBreakMode::ByTruncatingTail;
  const Rect truncated =
      AttributedString(longText.string(), truncating).boundingRectWithSize({80, 1e9}, options);
  EXPECT_NEAR(truncated.height(), shortSize.height, 0.5);
  EXPECT_LE(truncated.width(), 80);
}

TEST(DrawingText, TextIsDrawnFromTheVisualTopOfTheRectInBothOrientations) {
  const AttributedString text("MMMM", TextAttributes{Font::systemFont(20), Color::blackColor(), {}});
  for (bool flipped : {false, true}) {
    auto context = GraphicsContext::makeBitmap({100, 100});
    if (flipped) {
      context->flip(100);
    }
    // The line is far shorter than the 100-point rectangle. Where it ends up shows whether the
    // text starts at the visual top or just at the smaller y.
    text.drawInRect(*context, Rect(0, 0, 100, 100));
    const Ref<Image> image = context->makeImage();
    // Rows count from the visual top whatever the context's orientation. One line at 20 points
    // fits into the first 30 rows, so ink below them means that the text was placed at the wrong
    // end.
    int inkTop = 0, inkBottom = 0;
    for (int y = 0; y < 100; ++y) {
      for (int x = 0; x < 100; ++x) {
        if (image->pixelAt(x, y)[3] > 0) {
          (y < 30 ? inkTop : inkBottom)++;
        }
      }
    }
    EXPECT_GT(inkTop, 20) << flipped;
    EXPECT_EQ(inkBottom, 0) << flipped;
  }
}

TEST(DrawingText, CentredTextLeavesBothSidesEmpty) {
  TextAttributes attributes{Font::systemFont(14), Color::redColor(), {}};
  attributes.paragraphStyle.alignment = TextAlignment::Center;
  auto context = GraphicsContext::makeBitmap({200, 30});
  AttributedString("ab", attributes).drawInRect(*context, Rect(0, 0, 200, 30));
  const Ref<Image> image = context->makeImage();
  // The bitmap's middle is x 100. Two letters at 14 points are much narrower than the band from 70
  // to 130, so centred text leaves both outer parts without ink.
  int left = 0, right = 0, middle = 0;
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 200; ++x) {
      if (image->pixelAt(x, y)[3] > 0) {
        (x < 70 ? left : x >= 130 ? right : middle)++;
      }
    }
  }
  EXPECT_EQ(left, 0);
  EXPECT_EQ(right, 0);
  EXPECT_GT(middle, 0);
}

TEST(DrawingPNG, RoundTripKeepsEveryPixelAndRefusesBrokenData) {
  std::vector<std::uint8_t> pixels;
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 5; ++x) {
      // Premultiplied values that survive straight-alpha storage exactly.
      const std::uint8_t alpha = (x + y) % 3 == 0 ? 0 : (x + y) % 3 == 1 ? 255 : 128;
      // PNG stores colours not multiplied by alpha, so a round trip can lose precision. Red equal
      // to alpha means full red before multiplying, which comes back exactly at alpha 128; green
      // is used at alpha 255 alone, where nothing changes.
      const std::uint8_t value = alpha == 0 ? 0 : alpha;
      pixels.insert(pixels.end(), {value, std::uint8_t(alpha == 255 ? x * 40 : 0), 0, alpha});
    }
  }
  const Ref<Image> original = Image::makeWithPixels(5, 7, 20, pixels.data(), pixels.size());
  const std::vector<std::uint8_t> png = PNGCodec::encode(*original);
  ASSERT_GT(png.size(), 8u);
  // The eight bytes that begin each PNG file, compared literally, so the output is a real PNG and
  // not merely something the own decoder accepts.
  EXPECT_EQ(std::vector<std::uint8_t>(png.begin(), png.begin() + 8),
            (std::vector<std::uint8_t>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
  const Ref<Image> decoded = PNGCodec::decode(png);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->width(), 5);
  EXPECT_EQ(decoded->height(), 7);
  EXPECT_EQ(decoded->pixels(), original->pixels());

  // Half of a valid file has the right signature but ends too soon. It must give null, not a
  // picture with its lower part missing.
  EXPECT_EQ(PNGCodec::decode(std::vector<std::uint8_t>(png.begin(), png.begin() + png.size() / 2)), nullptr);
  EXPECT_EQ(PNGCodec::decode(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'p', 'n', 'g'}), nullptr);
  EXPECT_EQ(PNGCodec::decode(nullptr, 0), nullptr);
}

// A PNG without alpha (most photographs and backgrounds) decodes opaque, whatever its pixels' unused byte
// held when it was written.
TEST(DrawingPNG, APictureWithoutAlphaDecodesOpaque) {
  // In cairo's RGB24 format a pixel takes 32 bits and the upper 8 are unused, so the PNG written
  // from it carries no alpha channel.
  cairo_surface_t* rgb = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 2);
  // Cairo requires a flush before its pixels are touched directly and a mark_dirty afterwards;
  // otherwise it may work with stale contents.
  cairo_surface_flush(rgb);
  // The unused upper byte is 0 in all six values. Read as alpha it would make the whole picture
  // transparent, which is the mistake this test would catch.
  const std::uint32_t colours[6] = {0x00ff0000, 0x0000ff00, 0x000000ff, 0x00102030, 0x00ffffff, 0x00000000};
  auto* data = cairo_image_surface_get_data(rgb);
  const int stride = cairo_image_surface_get_stride(rgb);
  for (int i = 0; i < 6; ++i) {
    // i / 3 is the row and i % 3 the column. The row offset uses the stride cairo reports, as it
    // may pad a row beyond 3 * 4 bytes.
    reinterpret_cast<std::uint32_t*>(data + (i / 3) * stride)[i % 3] = colours[i];
  }
  cairo_surface_mark_dirty(rgb);
  std::vector<std::uint8_t> png;
  cairo_surface_write_to_png_stream(
      rgb,
      [](void* closure, const unsigned char* bytes, unsigned int length) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
        // Cairo hands over the file in pieces, so each is appended to the vector passed as the
        // closure.
        out->insert(out->end(), bytes, bytes + length);
        return CAIRO_STATUS_SUCCESS;
      },
      &png);
  // The finished file is in the vector by now, so the surface can go before the decoding starts.
  cairo_surface_destroy(rgb);
  const Ref<Image> decoded = PNGCodec::decode(png);
  ASSERT_TRUE(decoded);
  ASSERT_EQ(decoded->width(), 3);
  EXPECT_EQ(decoded->pixelAt(0, 0), (Pixel{255, 0, 0, 255}));
  EXPECT_EQ(decoded->pixelAt(1, 0), (Pixel{0, 255, 0, 255}));
  EXPECT_EQ(decoded->pixelAt(2, 0), (Pixel{0, 0, 255, 255}));
  EXPECT_EQ(decoded->pixelAt(0, 1), (Pixel{0x10, 0x20, 0x30, 255}));
  // The last pixel is black. With all colour bytes 0, its alpha of 255 is the one thing that tells
  // it from a transparent pixel.
  EXPECT_EQ(decoded->pixelAt(2, 1), (Pixel{0, 0, 0, 255}));
}

TEST(DrawingColor, ComponentsAreClampedAndSpacesKept) {
  // The arguments are red, green, blue and alpha. Blue 2 is pulled down to 1 and alpha -1 up to 0,
  // so later conversions to bytes cannot overflow.
  const Color c = Color::sRGB(13 / 255.0, 194 / 255.0, 2, -1);
  EXPECT_EQ(c.blue, 1);
  EXPECT_EQ(c.alpha, 0);
  EXPECT_EQ(c.space, ColorSpace::SRGB);
  // Half of 255 is 127.5, which rounds up to 128 both for alpha and for the red multiplied by it.
  EXPECT_EQ(Color::deviceRGB(1, 0, 0).withAlphaComponent(0.5).premultipliedBytes(),
            (Color::Bytes{128, 0, 0, 128}));
  EXPECT_EQ(Color::clearColor().alpha, 0);
}

}  // namespace
}  // namespace pal
