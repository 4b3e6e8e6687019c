// The playlist cell in a window: layer frames in the normal and hovered states, the progress bar, the
// now-playing badge (also as pixels), the hover play button, reuse, tool tips and redraws on model
// changes, also from another thread.

#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistItemView.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "KVPView/View/MZRTrackingObjectContainer.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/Window.h"
#include "tests/support/MainQueue.h"

namespace {

using pal::Rect;

// Puts a KVPPlaylistItemView into a real window and checks what it draws, through its layer frames
// and through pixels of the window's backing image. A test builds an entry with model, hands it to
// the cell with show, then changes the model or the hover state and calls display before looking
// again. That display step matters, because changes only mark the cell for redraw and the layers
// are brought up to date when it is drawn. Cell coordinates start at the bottom left while image
// rows count from the top, so y in the cell is about row 165 - y.
pal::Ref<KVPPlaylistItemViewModel> model(double progressMs,
                                         double durationMs,
                                         const std::string& name = "Clip") {
  auto entry =
      KVPLocalFilePlaylistItem::playerItemWithFileURL(pal::URL::fileURLWithPath("/media/" + name + ".mp4"));
  entry->mediaItem()->setValueForMediaAttributeKey(pal::Value(durationMs), kZNPMediaDurationAttributeKey);
  PlayAttributes::setProgress(*entry, progressMs);
  return KVPPlaylistItemViewModel::initWithPlayerItem(entry);
}

using testsupport::drainMainQueue;

class PlaylistCellView : public ::testing::Test {
 protected:
  // The members are already constructed when this body runs. The cell joins the window here
  // without a model; show supplies one later.
  PlaylistCellView() {
    window->setContentView(container);
    window->makeKeyWindow();
    container->addSubview(cell);
  }

  // Displays at once, so that layers and backing image match the model when this returns.
  void show(pal::Ref<KVPPlaylistItemViewModel> m) {
    cell->setViewModel(std::move(m));
    window->display();
  }
  // Compares red, green and blue with a tolerance of 24 for each and ignores alpha. For 0x5B,
  // which is 91, values from 67 to 115 pass, which leaves room for a gradient that has moved
  // slightly off its end colour.
  static bool near(std::array<std::uint8_t, 4> pixel, int r, int g, int b) {
    return std::abs(pixel[0] - r) <= 24 && std::abs(pixel[1] - g) <= 24 && std::abs(pixel[2] - b) <= 24;
  }

  // Window, container and cell have the same size and origin, so a point in the cell is the same
  // point in the window.
  pal::Ref<pal::Window> window = pal::Window::make({154, 165});
  pal::Ref<MZRTrackingObjectContainer> container =
      std::make_shared<MZRTrackingObjectContainer>(Rect{0, 0, 154, 165});
  pal::Ref<KVPPlaylistItemView> cell = std::make_shared<KVPPlaylistItemView>(Rect{0, 0, 154, 165});
};

TEST_F(PlaylistCellView, LayerFramesFollowTheHoverState) {
  // Neither progress nor length, so no overlay text or progress bar takes part.
  show(model(0, 0));
  struct Expected {
    bool hovered;
    Rect thumbnail;
    double radius;
    Rect title;
    Rect titleBackground;
    double backgroundOpacity;
    double titleAlpha;
  };
  // Hovered, the thumbnail takes the full width and reaches the top edge, as 50 + 115 = 165;
  // normally it ends 5 points below, at 160. The last row repeats the first to show that leaving
  // the hover state puts each value back.
  const Expected states[] = {
      // The normal title background is the 1-point line {7, 56.3, 140, 1} made integral: its far edge
      // 57.3 rounds up to 58.
      {false, {7, 56, 140, 104}, 4, {7, 0, 140, 42}, {7, 56, 140, 2}, 0, 0.7},
      {true, {0, 50, 154, 115}, 0, {7, 0, 140, 41}, {0, 0, 154, 55}, 1, 1.0},
      {false, {7, 56, 140, 104}, 4, {7, 0, 140, 42}, {7, 56, 140, 2}, 0, 0.7},
  };
  for (const auto& s : states) {
    SCOPED_TRACE(s.hovered);
    cell->setHoverd(s.hovered);
    // The new frames are read only after this draw.
    window->display();
    EXPECT_EQ(cell->thumbnailLayer()->frame(), s.thumbnail);
    EXPECT_EQ(cell->thumbnailLayer()->cornerRadius(), s.radius);
    EXPECT_EQ(cell->titleLayer()->frame(), s.title);
    EXPECT_EQ(cell->titleBackgroundLayer()->frame(), s.titleBackground);
    EXPECT_EQ(cell->titleBackgroundLayer()->opacity(), s.backgroundOpacity);
    // 0.7 has no exact binary form, hence a tolerance instead of equality.
    EXPECT_NEAR(cell->titleLayer()->foregroundColor().alpha, s.titleAlpha, 1e-9);
  }
  EXPECT_EQ(cell->layer()->cornerRadius(), 4);
  EXPECT_EQ(cell->titleLayer()->string(), "Clip");
}

TEST_F(PlaylistCellView, ProgressBarShowsOnlyForAPartlyWatchedEntryThatIsNotPlaying) {
  struct Case {
    const char* name;
    double progressMs;
    double durationMs;
    bool playing;
    bool bar;
    double fillWidth;
  };
  // The fill is the watched share of the 140-point bar: 3000 / 12000 * 140 = 35. With the length
  // unknown there is no share to compute, so the bar appears with an empty fill. Playing hides the
  // bar even when there is progress.
  const Case cases[] = {
      {"a quarter of 12 s", 3000, 12000, false, true, 35},
      {"length unknown", 5000, 0, false, true, 0},
      {"not watched", 0, 12000, false, false, 0},
      {"playing", 3000, 12000, true, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One cell serves all the cases, so a bar left from the case before must be cleared first.
    cell->prepareForReuse();
    auto m = model(c.progressMs, c.durationMs);
    m->setIsPlaying(c.playing);
    show(m);
    pal::Layer* bar = cell->existingProgressLayer();
    // A bar layer may still exist while detached, so it counts as shown only if it also sits in
    // the thumbnail layer. The assertion has to stop the test, because the bar is dereferenced
    // below.
    ASSERT_EQ(bar != nullptr && bar->superlayer() == cell->thumbnailLayer().get(), c.bar);
    if (c.bar) {
      EXPECT_EQ(bar->frame(), (Rect{0, 0, 140, 2}));
      EXPECT_DOUBLE_EQ(cell->progressInnerLayer()->frame().size.width, c.fillWidth);
      EXPECT_EQ(cell->progressInnerLayer()->frame().origin, (pal::Point{0, 0}));
    }
  }
}

TEST_F(PlaylistCellView, NowPlayingBadgeLiesOverTheOverlayAtTheBottomOfTheThumbnailAndGoesWhenPlaybackStops) {
  auto m = model(0, 3723000);
  show(m);
  EXPECT_EQ(cell->existingPlayingIdentifierLayer(), nullptr);
  EXPECT_EQ(cell->thumbnailTextLayer()->attributedString()->string(), "01:02:03");
  // Thumbnail {7, 56, 140, 104} in the cell: its bottom 30 points are window rows 79 to 108.
  const auto before = window->backingImage()->pixelAt(9, 100);
  EXPECT_TRUE(near(before, 0, 0, 0));  // the thumbnail's black background
  // Inside the overlay's box (thumbnail {6, 8, ..., 18}) and above where the badge's text goes.
  EXPECT_TRUE(near(window->backingImage()->pixelAt(20, 84), 0, 0, 0));

  // Changes the model the cell already shows; the badge must come from observing it, without a new
  // setViewModel.
  m->setIsPlaying(true);
  window->display();
  pal::Layer* badge = cell->existingPlayingIdentifierLayer();
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->superlayer(), cell->thumbnailLayer().get());
  // Later sublayers are drawn over earlier ones, so being last is what puts the badge above the
  // overlay text.
  EXPECT_EQ(cell->thumbnailLayer()->sublayers().back().get(), badge);
  EXPECT_EQ(badge->frame(), (Rect{0, 0, 140, 30}));
  // Fetched again after the redraw; the pixels read above belong to the state before.
  auto image = window->backingImage();
  // The gradient runs left to right; row 106 lies below the badge's centred text and icon.
  EXPECT_TRUE(near(image->pixelAt(9, 106), 0x5B, 0x4D, 0xFF));
  // The thumbnail spans columns 7 to 146, so columns 9 and 145 lie close to the two ends of the
  // gradient.
  EXPECT_TRUE(near(image->pixelAt(145, 106), 0x0D, 0xC2, 0xFF));
  EXPECT_TRUE(near(image->pixelAt(9, 60), 0, 0, 0));  // above the badge the thumbnail stays as it was
  EXPECT_TRUE(near(image->pixelAt(20, 84), 0x5B, 0x4D, 0xFF));  // the badge covers the overlay's box

  m->setIsPlaying(false);
  window->display();
  // The layer is given up, not merely hidden, and the pixels below show that the overlay's box is
  // back.
  EXPECT_EQ(cell->existingPlayingIdentifierLayer(), nullptr);
  EXPECT_TRUE(near(window->backingImage()->pixelAt(9, 106), 0, 0, 0));
  EXPECT_TRUE(near(window->backingImage()->pixelAt(20, 84), 0, 0, 0));
}

// A selected cell shows a blue border: around the thumbnail, around the whole cell while hovered; it goes
// with the selection.
TEST_F(PlaylistCellView, ASelectedCellShowsItsBlueBorderUntilTheSelectionGoes) {
  auto m = model(0, 0);
  show(m);
  // Window columns and rows (from the top) on the left edges: the thumbnail's {7, 56, 140, 104} spans
  // rows 5 to 108; the cell's own edge is column 0.
  const auto blue = [&](int x, int y) {
    // Reads the current backing image at each call, so window->display() has to come first after a
    // change.
    return near(window->backingImage()->pixelAt(x, y), 0x00, 0x96, 0xFF);
  };
  EXPECT_FALSE(blue(7, 57));
  m->setIsSelected(true);
  window->display();
  // Row 57 is well below the rounded corner, whose radius of 4 touches only the top rows from 5
  // on.
  EXPECT_TRUE(blue(7, 57));
  EXPECT_TRUE(blue(80, 5));    // its top edge
  EXPECT_FALSE(blue(80, 57));  // not inside
  cell->setHoverd(true);
  window->display();
  // The border moves to the cell's own edge with the hover state; the old place on the thumbnail
  // must be free of it.
  EXPECT_TRUE(blue(0, 80));
  EXPECT_FALSE(blue(7, 57));
  cell->setHoverd(false);
  m->setIsSelected(false);
  window->display();
  EXPECT_FALSE(blue(7, 57));
  EXPECT_FALSE(blue(0, 80));
}

TEST_F(PlaylistCellView, MouseOverTheCellEnlargesTheThumbnailAndCentresThePlayButtonOnItsFormerFrame) {
  show(model(0, 0));
  // A null target view means window coordinates, which is what the window's mouse events carry.
  const auto at = [&](pal::Point p) { return cell->convertPointToView(p, nullptr); };
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::MouseMoved, at({60, 100}), 0, 1, 0));
  ASSERT_TRUE(cell->isHovered());
  const auto& button = cell->playButton();
  EXPECT_EQ(button->superview(), cell.get());
  // The enlarged thumbnail {0, 50, 154, 115} has its centre at x 77 too, but at y 107.5. Only the
  // vertical check, 56 + 104 / 2 = 108, tells the two frames apart.
  EXPECT_DOUBLE_EQ(button->frame().midX(), 77);  // the normal thumbnail {7, 56, 140, 104}
  EXPECT_DOUBLE_EQ(button->frame().midY(), 108);
  window->display();
  EXPECT_EQ(cell->thumbnailLayer()->frame(), (Rect{0, 50, 154, 115}));

  // Leaving the window leaves the cell.
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::MouseMoved, at({60, 100}), 0, 2, 0));
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::MouseExited, {-5, -5}, 0, 3, 0));
  EXPECT_FALSE(cell->isHovered());
  // The button is taken out of the cell and not just made invisible.
  EXPECT_EQ(button->superview(), nullptr);
  window->display();
  EXPECT_EQ(cell->thumbnailLayer()->frame(), (Rect{7, 56, 140, 104}));
}

TEST_F(PlaylistCellView, AReusedCellKeepsNothingOfThePreviousEntryAndRegistersItsToolTipAgain) {
  auto first = model(3000, 12000, "First");
  // All 64 bytes are 255, which makes an opaque white 4 x 4 image despite the variable's name.
  // Only the identity of the image is compared below.
  auto red = std::vector<std::uint8_t>(4 * 4 * 4, 255);
  first->setThumbnail(pal::Image::makeWithPixels(4, 4, 16, red.data(), red.size()));
  first->setIsPlaying(true);
  show(first);
  PlayAttributes::setProgress(*first->playerItem(), 3000);
  // Having been shown while playing and then stopped with a quarter watched, the cell has had both
  // a badge and a progress bar, so there is something of each to leave behind.
  first->setIsPlaying(false);
  window->display();
  ASSERT_NE(cell->existingProgressLayer(), nullptr);
  const long firstTag = cell->toolTipTag();
  EXPECT_NE(firstTag, KVPPlaylistItemView::kNoToolTip);
  EXPECT_EQ(cell->thumbnailLayer()->contents(), first->thumbnail());

  // The tool tip goes right here; the layers are checked after the next entry has been drawn.
  cell->prepareForReuse();
  EXPECT_EQ(cell->toolTipTag(), KVPPlaylistItemView::kNoToolTip);
  show(model(0, 0, "Second"));
  EXPECT_EQ(cell->existingPlayingIdentifierLayer(), nullptr);
  EXPECT_EQ(cell->existingProgressLayer(), nullptr);
  EXPECT_NE(cell->thumbnailLayer()->contents(), first->thumbnail());
  EXPECT_EQ(cell->titleLayer()->string(), "Second");
  EXPECT_NE(cell->toolTipTag(), KVPPlaylistItemView::kNoToolTip);
  // A tag unlike the first shows that the tool tip was registered anew and not carried over.
  EXPECT_NE(cell->toolTipTag(), firstTag);
}

TEST_F(PlaylistCellView, ToolTipIsTheTitleOverTheTitleOnly) {
  show(model(0, 0, "A rather long title"));
  ASSERT_TRUE(cell->toolTipRect().has_value());
  // Matches the title's frame in the normal state, so y 20 lies inside it and y 120 does not.
  EXPECT_EQ(*cell->toolTipRect(), (Rect{7, 0, 140, 42}));
  EXPECT_EQ(cell->stringForToolTip({20, 20}), "A rather long title");
  EXPECT_EQ(cell->stringForToolTip({20, 120}), std::nullopt);  // over the thumbnail
}

TEST_F(PlaylistCellView, ObservesItsModelOnlyWhileInAWindow) {
  auto m = model(0, 0);
  show(m);
  EXPECT_TRUE(cell->isViewModelObserved());
  // Takes the cell out of the window but leaves it its model: adding it back below resumes the
  // observation without another setViewModel.
  cell->removeFromSuperview();
  EXPECT_FALSE(cell->isViewModelObserved());
  EXPECT_EQ(cell->toolTipTag(), KVPPlaylistItemView::kNoToolTip);
  m->setIsSelected(true);
  EXPECT_FALSE(cell->needsDisplay() && cell->window());
  container->addSubview(cell);
  EXPECT_TRUE(cell->isViewModelObserved());
  // A new model replaces the observed one.
  auto other = model(0, 0);
  cell->setViewModel(other);
  // The old model must lose its observer, or its changes would go on redrawing a cell that shows
  // another entry.
  EXPECT_FALSE(m->hasObserversForKey(KVPPlaylistItemViewModelIsPlayingKey));
  EXPECT_TRUE(other->hasObserversForKey(KVPPlaylistItemViewModelIsPlayingKey));
}

TEST_F(PlaylistCellView, ModelChangesAskForARedrawOnTheMainThread) {
  auto m = model(0, 0);
  show(m);
  // Precondition for the rest: with a request still pending, the checks below would prove nothing.
  ASSERT_FALSE(cell->needsDisplay());
  // Made on the main thread, so the request is expected at once, without running the queue.
  m->setIsSelected(true);
  EXPECT_TRUE(cell->needsDisplay());
  window->display();

  std::thread decoder([&] { PlayAttributes::setProgress(*m->playerItem(), 8000); });
  decoder.join();
  EXPECT_FALSE(cell->needsDisplay());  // the request waits for the main queue
  // Runs the work that the change on the other thread left for the main queue; until then the view
  // is untouched.
  drainMainQueue();
  EXPECT_TRUE(cell->needsDisplay());
  window->display();
  // The entry has 8 s of progress and no known length, the case in which the bar is there with an
  // empty fill.
  EXPECT_NE(cell->existingProgressLayer(), nullptr);
}

TEST(PlaylistCellButton, FindsTheCellAroundAButton) {
  auto cell = std::make_shared<KVPPlaylistItemView>(Rect{0, 0, 154, 165});
  auto holder = std::make_shared<pal::View>(Rect{0, 0, 50, 50});
  auto button = std::make_shared<pal::Button>(Rect{0, 0, 10, 10});
  holder->addSubview(button);
  // The holder is not in a cell yet: the search reaches the top of the view tree and gives null.
  EXPECT_EQ(KVPPlaylistItemViewButton::enclosingPlaylistItemView(*button), nullptr);
  cell->addSubview(holder);
  // The holder stands between button and cell, so looking at the direct superview alone would not
  // find the cell.
  EXPECT_EQ(KVPPlaylistItemViewButton::enclosingPlaylistItemView(*button), cell.get());
}

}  // namespace
