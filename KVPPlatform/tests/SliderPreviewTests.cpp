// The slider's hover preview in a scene: where the card and the time tip stand over the slider, what they
// show (pixels), switching between them, an unknown duration, a hidden container, a lost context, and calls
// from another thread moved to the main queue.

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderPreviewViewController.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/Window.h"
#include "pal/ui/tests/DrawingTestSupport.h"

namespace {

using pal::testing::pixelAtPoint;

// The scene as the preview sees it: a manager over a scripted player and a content view.
using SceneContext = platformtest::ScriptedSceneContext;

// The slider (400 points wide) stands inside a control bar at (50, 10); its origin in the content view is
// (100, 30). The media lasts 400 000 ms: one point of slider per thousand milliseconds.
class SliderPreviewTest : public ::testing::Test {
 protected:
  // The members are already built when this body runs. The slider's (100, 30) in the content view
  // is the sum of the two origins, (50, 10) for the bar and (50, 20) for the slider in it, so
  // moving either one shifts every expected x or y below.
  SliderPreviewTest() {
    window->setContentView(context->contentView);
    context->contentView->addSubview(bar);
    bar->addSubview(slider);
    setDuration(400000);
  }

  void setDuration(std::int64_t ms) {
    context->stack.player->setProperty(ZNPPlayerMediaDurationPropertyKey, ms);
  }
  pal::View& container() { return *controller->view(); }
  // Compares with the content view itself, so a container with no superview counts as not showing.
  // It reads through context and must not be called once a test has reset that pointer.
  bool showing() { return container().superview() == context->contentView.get(); }

  // Declared before the controller, because members are initialised in declaration order and the
  // controller's initialiser takes this pointer.
  std::shared_ptr<SceneContext> context = std::make_shared<SceneContext>();
  pal::Ref<pal::Window> window = pal::Window::make({800, 450});
  pal::Ref<pal::View> bar = std::make_shared<pal::View>(pal::Rect{50, 10, 700, 60});
  pal::Ref<pal::View> slider = std::make_shared<pal::View>(pal::Rect{50, 20, 400, 18});
  pal::Ref<KVPPlayerSliderPreviewViewController> controller =
      std::make_shared<KVPPlayerSliderPreviewViewController>(context);
};

TEST_F(SliderPreviewTest, TheCardIsCentredOverTheSliderPointOfTheTime) {
  struct Case {
    std::int64_t time;
    double x;
  };
  // Centred: half of the 120-point card stands beyond the slider's left end at time 0; no clamping.
  for (const Case& c : {Case{0, 40}, Case{200000, 240}, Case{400000, 440}, Case{37500, 77.5}}) {
    // The expected x is 100 + 400 * time / duration - 60, the 60 being half the card's width. For
    // 37500 that is 100 + 37.5 - 60 = 77.5, so the position is not rounded to whole points.
    controller->showPreviewAtPlaytimer(c.time, slider, nullptr);
    ASSERT_TRUE(showing());
    EXPECT_EQ(container().frame(), (pal::Rect{c.x, 46, 120, 90})) << c.time;
    EXPECT_EQ(controller->preImageView()->superview(), &container());
    EXPECT_EQ(controller->preImageView()->frame().origin, (pal::Point{0, 0}));
    // The expected text comes from timeString too, so this only shows that the card uses that
    // function; the format itself is pinned by literal strings in the tip tests and the last test.
    EXPECT_EQ(controller->preImageView()->titleLayer()->string(),
              KVPPlayerSliderPreviewViewController::timeString(static_cast<double>(c.time)));
  }
}

TEST_F(SliderPreviewTest, TheTipStartsAtTheSliderPointOfTheTime) {
  controller->showPlayTimeAtPlaytimer(0, slider);
  ASSERT_TRUE(showing());
  EXPECT_EQ(container().frame().origin, (pal::Point{100, 46}));
  EXPECT_EQ(container().frame().size, controller->timeTipsView()->frame().size);
  EXPECT_EQ(controller->timeTipsView()->titleLayer()->string(), "00:00:00");
  // Unlike the card, the tip has its left edge on the point: 125000 ms is 125 points along, and
  // 100 + 125 = 225. The same time reads as two minutes and five seconds.
  controller->showPlayTimeAtPlaytimer(125000, slider);
  EXPECT_EQ(container().frame().origin, (pal::Point{225, 46}));
  EXPECT_EQ(controller->timeTipsView()->titleLayer()->string(), "00:02:05");
}

TEST_F(SliderPreviewTest, WithoutADurationTheCardWaitsAndTheTipLeaves) {
  // With a zero duration a time has no place along the slider. The card is still put into the
  // container and sizes it, but the container stays out of the content view.
  setDuration(0);
  controller->showPreviewAtPlaytimer(5000, slider, nullptr);
  EXPECT_EQ(controller->preImageView()->superview(), &container());
  EXPECT_EQ(container().frame().size, (pal::Size{120, 90}));
  EXPECT_FALSE(showing());
  // A tip shown earlier leaves the screen once the duration is gone.
  setDuration(400000);
  controller->showPlayTimeAtPlaytimer(5000, slider);
  ASSERT_TRUE(showing());
  setDuration(0);
  controller->showPlayTimeAtPlaytimer(6000, slider);
  EXPECT_EQ(container().superview(), nullptr);
  // The text is still that of the call at 5000, so the call at 6000 took the container away
  // without updating the title.
  EXPECT_EQ(controller->timeTipsView()->titleLayer()->string(), "00:00:05");
}

TEST_F(SliderPreviewTest, AHiddenContainerTakesTheCardButDoesNotMove) {
  // Hidden before the first call, so the container has never been placed and its origin is still
  // (0, 0) when checked.
  container().setHidden(true);
  controller->showPreviewAtPlaytimer(200000, slider, nullptr);
  EXPECT_EQ(controller->preImageView()->superview(), &container());
  EXPECT_FALSE(showing());
  EXPECT_EQ(container().frame().origin, (pal::Point{0, 0}));
  // The tip does not look at the hidden flag.
  controller->showPlayTimeAtPlaytimer(200000, slider);
  EXPECT_TRUE(showing());
  // 200000 ms is halfway along the slider: 100 + 200 = 300, with no half width taken off as for
  // the card.
  EXPECT_EQ(container().frame().origin, (pal::Point{300, 46}));
}

TEST_F(SliderPreviewTest, SwitchingModesMovesTheOtherViewOutAndTakesItsFrame) {
  // Repeated so that the switch is also tested from the state the previous round left, where the
  // other view was in the container.
  for (int round = 0; round < 3; ++round) {
    controller->showPreviewAtPlaytimer(100000, slider, nullptr);
    EXPECT_EQ(container().subviews().size(), 1u);
    EXPECT_EQ(container().subviews()[0], controller->preImageView());
    EXPECT_EQ(controller->timeTipsView()->superview(), nullptr);
    // The container takes the size of the view it holds. Without that, a card following a tip
    // would keep the tip's smaller or larger frame.
    EXPECT_EQ(container().frame().size, (pal::Size{120, 90}));

    controller->showPlayTimeAtPlaytimer(100000, slider);
    EXPECT_EQ(container().subviews().size(), 1u);
    EXPECT_EQ(container().subviews()[0], controller->timeTipsView());
    EXPECT_EQ(controller->preImageView()->superview(), nullptr);
    EXPECT_EQ(container().frame().size, controller->timeTipsView()->frame().size);
  }
}

TEST_F(SliderPreviewTest, TheCardShowsThePictureOrBlackAndTheTimeUnderIt) {
  controller->showPreviewAtPlaytimer(200000, slider, nullptr);
  window->display();
  auto shot = window->backingImage();
  // The card spans x 240 to 360, y 46 to 136; the picture is its upper 73 points.
  const auto black = pal::testing::bytes(pal::Color::blackColor());
  EXPECT_EQ(pixelAtPoint(*shot, 300, 100), black);
  EXPECT_EQ(pixelAtPoint(*shot, 245, 130), black);
  int light = 0;
  // The picture begins at y 63 (136 - 73), so the strip from 47 to 61 lies wholly in the title
  // area under it. Light pixels are counted rather than compared one by one, as the exact glyph
  // shapes depend on the font.
  for (double x = 240; x < 360; ++x) {
    for (double y = 47; y < 62; ++y) {
      light += pixelAtPoint(*shot, x, y)[0] > 128 ? 1 : 0;
    }
  }
  EXPECT_GT(light, 20) << "the time's text under the picture";
  // Four points above the card's top edge at 136, where nothing may be painted.
  EXPECT_EQ(pixelAtPoint(*shot, 300, 140), pal::testing::kClear);

  const auto red = pal::Color::deviceRGB(1, 0, 0);
  // Only the middle of the picture is sampled afterwards, so the test does not depend on how an
  // image of 160 by 90 is fitted into 120 by 73.
  controller->showPreviewAtPlaytimer(200000, slider, pal::testing::solidImage(160, 90, red));
  window->display();
  shot = window->backingImage();
  EXPECT_EQ(pixelAtPoint(*shot, 300, 100), pal::testing::bytes(red));
  // Back to no picture: black again.
  controller->showPreviewAtPlaytimer(200000, slider, nullptr);
  window->display();
  EXPECT_EQ(pixelAtPoint(*window->backingImage(), 300, 100), black);
}

TEST_F(SliderPreviewTest, TheTipTitleStaysCentredAsItChanges) {
  controller->showPlayTimeAtPlaytimer(599000, slider);
  // A plain reference kept across both calls, which relies on the controller reusing one tip view
  // instead of making a new one for each time.
  auto& tip = *controller->timeTipsView();
  const auto centred = [&tip] {
    const pal::Rect layer = tip.titleLayer()->frame();
    EXPECT_GT(layer.height(), 0);
    EXPECT_EQ(layer.width(), tip.frame().width());
    // Twice the bottom margin plus the layer's height equals the tip's height only when the
    // margins above and below are equal: a layer 14 high in a tip of 20 has to start at 3.
    EXPECT_DOUBLE_EQ(layer.minY() * 2 + layer.height(), tip.frame().height());
  };
  EXPECT_EQ(tip.titleLayer()->string(), "00:09:59");
  centred();
  controller->showPlayTimeAtPlaytimer(3600000, slider);
  EXPECT_EQ(tip.titleLayer()->string(), "01:00:00");
  centred();
}

TEST_F(SliderPreviewTest, WithoutItsContextNothingShows) {
  controller->showPlayTimeAtPlaytimer(1000, slider);
  ASSERT_TRUE(showing());
  // Drops the fixture's own reference to the scene. From here on showing() would read through a
  // null pointer, so the checks look at the container directly.
  context.reset();
  controller->showPreviewAtPlaytimer(1000, slider, nullptr);
  // The tip had left the container at (101, 46). A zero origin shows that the card call replaced
  // the frame although it had no position to give.
  EXPECT_EQ(container().frame().origin, (pal::Point{0, 0}));
  controller->showPlayTimeAtPlaytimer(1000, slider);
  EXPECT_EQ(container().superview(), nullptr);
}

TEST_F(SliderPreviewTest, AMissingSliderShowsNothing) {
  controller->showPreviewAtPlaytimer(1000, nullptr, nullptr);
  controller->showPlayTimeAtPlaytimer(1000, nullptr);
  EXPECT_FALSE(showing());
  // The card went in although there was no slider, while the tip call turned back before swapping
  // the views; otherwise the tip would be the one found here.
  EXPECT_TRUE(container().subviews().size() == 1u && container().subviews()[0] == controller->preImageView());
}

TEST_F(SliderPreviewTest, CallsFromAnotherThreadRunOnTheMainQueue) {
  // Asks for the view on the main thread, before the other thread uses the controller.
  controller->view();
  std::thread([this] { controller->showPlayTimeAtPlaytimer(50000, slider); }).join();
  // The thread has been joined, so the call has returned, yet nothing shows: the work is waiting
  // for the main queue, which only the loop below runs.
  EXPECT_FALSE(showing());
  while (pal::RunLoop::main().runOnce()) {
  }
  ASSERT_TRUE(showing());
  EXPECT_EQ(container().frame().origin, (pal::Point{150, 46}));
}

TEST_F(SliderPreviewTest, WorkQueuedForAControllerThatIsGoneIsDropped) {
  // Weak, so the test does not keep the view alive itself. The local name also hides the fixture's
  // container(), which would read through the null controller after the reset.
  pal::Weak<pal::View> container = controller->view();
  std::thread([this] { controller->showPreviewAtPlaytimer(50000, slider, nullptr); }).join();
  // The controller goes while its work is still queued. If that work owned the controller, the
  // card would appear in the content view when the queue runs.
  controller.reset();
  while (pal::RunLoop::main().runOnce()) {
  }
  EXPECT_TRUE(context->contentView->subviews().size() == 1u && context->contentView->subviews()[0] == bar);
  EXPECT_TRUE(container.expired());
}

TEST(SliderPreviewTime, UsesTheSlidersTimeText) {
  // 360000000 ms is exactly 100 hours, so the hours may grow past two digits. The 59999 below is
  // cut down to 59 seconds, not rounded up to a minute.
  EXPECT_EQ(KVPPlayerSliderPreviewViewController::timeString(360000000), "100:00:00");
  EXPECT_EQ(KVPPlayerSliderPreviewViewController::timeString(59999), "00:00:59");
  // The std::string on the right makes this a comparison of text, even if the constant is a
  // character pointer.
  EXPECT_EQ(KVPPlayerSliderPreviewViewController::kLayoutName,
            std::string("KVPPlayerSliderPreviewViewController"));
}

}  // namespace
