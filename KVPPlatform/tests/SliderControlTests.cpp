// The progress slider view driven through a window: press, drag and release reports, hover times, exits
// and scrolls, layout with and without the time labels, the range and label texts, the thin knob in
// pixels; the time text as a table.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderControlView.h"
#include "pal/ui/Window.h"
#include "pal/ui/tests/DrawingTestSupport.h"

namespace {

using pal::Event;
using pal::EventType;
using Log = std::vector<std::string>;

// Rounds to the nearest whole number, halves away from zero, so that reported times can be
// compared as text: 399999.6 becomes "400000".
std::string number(double value) {
  return std::to_string(static_cast<long long>(std::llround(value)));
}

// Writes the reports as short texts into one log, so that a test can compare their order across
// the different callbacks and not just their number.
class RecordingDelegate : public KVPPlayerSliderControlViewDelegate {
 public:
  void beginSeekToTime(KVPPlayerSliderControlView& view) override {
    log.push_back("begin");
    // Kept from inside the callback, because the flag may change later in the same gesture. A
    // press alone is no drag yet, so it should read false here.
    dragAtBegin = view.sliderDrag();
  }
  void sliderToTime(KVPPlayerSliderControlView& view, double time) override {
    log.push_back("to:" + number(time));
    // The view has to store the new position before it reports it, so a delegate that asks the
    // view gets the same time it was handed.
    EXPECT_EQ(time, static_cast<double>(view.currentPlayTime()));
  }
  void endSeekToTime(KVPPlayerSliderControlView&) override { log.push_back("end"); }
  void hoverAtSliderTime(KVPPlayerSliderControlView&, double time) override {
    log.push_back("hover:" + number(time));
    // The unrounded time, for checks finer than the log's whole milliseconds.
    hovers.push_back(time);
  }
  void sliderControlViewDidmouserExit(KVPPlayerSliderControlView&) override { log.push_back("exit"); }
  void mouseScrolled(KVPPlayerSliderControlView&, const Event& event, long direction) override {
    log.push_back("scroll:" + std::to_string(direction));
    scrollDeltaY = event.scrollingDeltaY();
  }

  Log log;
  std::vector<double> hovers;
  // Starts true, so a false reading afterwards proves that the begin report came and found no drag
  // under way.
  bool dragAtBegin = true;
  // The delta of the latest forwarded scroll; earlier ones are overwritten.
  double scrollDeltaY = 0;
};

// A window of 500 x 100 with the view at (50, 30), 400 x 40, and a duration of 400 000 ms: one point of a
// full-width slider is a thousand milliseconds.
class SliderControlTest : public ::testing::Test {
 protected:
  // The view joins a window first, because the tests send their events to the window and let it
  // find the target. The fixture holds the delegate, and dropping that reference is how one test
  // ends the reports.
  SliderControlTest() {
    window->contentView()->addSubview(view);
    view->setDelegate(delegate);
    view->setEnable(true);
    view->setDuration(400000);
  }

  // A point of the view, in window coordinates.
  pal::Point at(double x, double y = 20) const { return {50 + x, 30 + y}; }
  void mouse(EventType type, pal::Point point) {
    // Gives each mouse event a later timestamp than the one before.
    time += 0.01;
    window->sendEvent(Event::mouseEvent(type, point, 0, time));
  }
  void scroll(pal::Point point, double dy, int times) {
    for (int i = 0; i < times; ++i) {
      // These events all carry the time of the last mouse event, since the scroll does not advance
      // it.
      window->sendEvent(Event::scrollWheelEvent(point, 0, time, 0, dy, true));
    }
  }
  // The slider value a press at x of the view gives (the slider spans the view without the labels).
  std::int64_t valueAt(double x) const {
    const auto& slider = *view->slider();
    // Asks the slider's own cell instead of assuming a thousand milliseconds per point, as the
    // knob's width can shift the mapping. Subtracting the slider's left edge turns x of the view
    // into x of the slider, and 9 is the middle of its 18-point height. The cast drops the
    // fraction, as the view does for its play time.
    return static_cast<std::int64_t>(slider.sliderCell().valueForPoint({x - slider.frame().minX(), 9}, true));
  }

  pal::Ref<pal::Window> window = pal::Window::make({500, 100});
  pal::Ref<KVPPlayerSliderControlView> view = KVPPlayerSliderControlView::make({50, 30, 400, 40});
  std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
  double time = 1;
};

struct TimeCase {
  double milliseconds;
  const char* text;
};

// Runs the time text over the table below, one test for each row, so a wrong text fails by itself.
class TimeStringTable : public ::testing::TestWithParam<TimeCase> {};

TEST_P(TimeStringTable, TruncatesEachPartAndNeverWrapsHours) {
  EXPECT_EQ(KVPPlayerSliderControlView::timeString(GetParam().milliseconds), GetParam().text);
}

// Each part is what remains after the larger ones, with fractions dropped. 5025000 ms are 5025 s:
// one hour leaves 1425 s, which are 23 minutes and 45 seconds. Hours can outgrow two digits, so
// 360000000 ms give "100:00:00". NaN and infinity cannot be turned into an integer in a defined
// way, so they need their own path to the zero text.
INSTANTIATE_TEST_SUITE_P(Texts,
                         TimeStringTable,
                         ::testing::Values(TimeCase{0, "00:00:00"},
                                           TimeCase{59999, "00:00:59"},
                                           TimeCase{60000, "00:01:00"},
                                           TimeCase{1999, "00:00:01"},
                                           TimeCase{999.9, "00:00:00"},
                                           TimeCase{3599999, "00:59:59"},
                                           TimeCase{3600000, "01:00:00"},
                                           TimeCase{5025000, "01:23:45"},
                                           TimeCase{360000000, "100:00:00"},
                                           // Not a number (a hover over a track of no width).
                                           TimeCase{std::numeric_limits<double>::quiet_NaN(), "00:00:00"},
                                           TimeCase{std::numeric_limits<double>::infinity(), "00:00:00"}));

TEST_F(SliderControlTest, ConstructionBuildsLabelsSliderAndTrackView) {
  // A view of its own, because the fixture has already set the duration, the enabled state and the
  // delegate of the shared one.
  auto fresh = KVPPlayerSliderControlView::make({0, 0, 300, 30});
  ASSERT_TRUE(fresh->trackingView());
  // Back to front: labels, track view, slider above it.
  const auto& subviews = fresh->subviews();
  ASSERT_EQ(subviews.size(), 4u);
  EXPECT_EQ(subviews[2], fresh->trackingView());
  EXPECT_EQ(subviews[3], fresh->slider());
  EXPECT_EQ(fresh->trackingView()->trackEventTypeOption(), 7);
  // The view is the delegate of its own track view, which is how pointer moves and scrolls over
  // the track reach it.
  EXPECT_EQ(fresh->trackingView()->delegate(), fresh.get());
  EXPECT_EQ(fresh->slider()->sliderBarWidth(), 2);
  EXPECT_EQ(fresh->slider()->altIncrementValue(), 1.0);
  // The platform's range until a duration is set; the control starts enabled though `enable` is off.
  EXPECT_EQ(fresh->slider()->minValue(), 0);
  EXPECT_EQ(fresh->slider()->maxValue(), 1);
  EXPECT_FALSE(fresh->enable());
  EXPECT_TRUE(fresh->slider()->isEnabled());
  // The property is already false, yet setting it to false still has to reach the slider. An early
  // return for an equal value would leave the slider enabled.
  fresh->setEnable(false);
  EXPECT_FALSE(fresh->slider()->isEnabled());
  for (const auto& label : {fresh->playTextFiled(), fresh->durationTextFiled()}) {
    EXPECT_EQ(label->stringValue(), "00:00:00");
    EXPECT_EQ(label->frame().width(), 60);
    EXPECT_EQ(label->textColor(), pal::Color::whiteColor());
    EXPECT_FALSE(label->drawsBackground());
  }
  EXPECT_EQ(fresh->playTextFiled()->alignment(), pal::TextAlignment::Left);
  EXPECT_EQ(fresh->durationTextFiled()->alignment(), pal::TextAlignment::Right);
}

TEST_F(SliderControlTest, WithoutTheNamedFontLabelsUseTheSystemFontAt12) {
  // The named font is a resource that this machine does not install.
  EXPECT_EQ(KVPPlayerSliderControlView::textFieldFont(), pal::Font::systemFont(12));
  EXPECT_EQ(view->playTextFiled()->font(), pal::Font::systemFont(12));
  EXPECT_EQ(view->durationTextFiled()->font(), pal::Font::systemFont(12));
}

TEST_F(SliderControlTest, LayoutMakesRoomForTheLabelsOnlyWhenTimesShow) {
  struct Case {
    bool showTime;
    pal::Size size;
  };
  for (const Case& c :
       {Case{false, {400, 40}}, Case{true, {400, 40}}, Case{true, {250, 24}}, Case{false, {90, 18}}}) {
    // Built at another size and then resized, so the frames checked below come from the layout on
    // a resize and not from the one at construction.
    auto v = KVPPlayerSliderControlView::make({0, 0, 10, 10});
    v->setShowTime(c.showTime);
    v->setFrameSize(c.size);
    const double w = c.size.width;
    const double h = c.size.height;
    const pal::Rect slider = v->slider()->frame();
    EXPECT_EQ(v->playTextFiled()->isHidden(), !c.showTime);
    EXPECT_EQ(v->durationTextFiled()->isHidden(), !c.showTime);
    if (c.showTime) {
      const double labelHeight = v->playTextFiled()->frame().height();
      // Centred vertically and then raised by 2 points; the label's height comes from the label
      // itself, as it depends on the font.
      EXPECT_EQ(v->playTextFiled()->frame().origin, (pal::Point{0, (h - labelHeight) * 0.5 + 2}));
      EXPECT_EQ(v->durationTextFiled()->frame().origin, (pal::Point{w - 60, (h - labelHeight) * 0.5 + 2}));
      // Each label takes 60 points, so the slider loses 120. At 250 x 24 it stands at x 60 and y 3
      // and is 130 wide, with the duration label starting at x 190.
      EXPECT_EQ(slider, (pal::Rect{60, (h - 18) * 0.5, w - 120, 18})) << w << " x " << h;
    } else {
      // Without labels the slider spans the full width. At 90 x 18 it fills the view exactly, as
      // its height is 18.
      EXPECT_EQ(slider, (pal::Rect{0, (h - 18) * 0.5, w, 18})) << w << " x " << h;
    }
    // The track view has to cover the slider exactly, because hover times are measured along the
    // track and must match the positions of the slider.
    EXPECT_EQ(v->trackingView()->frame(), slider);
  }
}

TEST_F(SliderControlTest, DurationSetsTheRangeAndTheLabelOnce) {
  view->setDuration(7200000);
  EXPECT_EQ(view->slider()->maxValue(), 7200000);
  EXPECT_EQ(view->durationTextFiled()->stringValue(), "02:00:00");
  // A duration of zero gives the range 0 to 100 instead of an empty one, while the label shows
  // zero.
  view->setDuration(0);
  EXPECT_EQ(view->slider()->minValue(), 0);
  EXPECT_EQ(view->slider()->maxValue(), 100);
  EXPECT_EQ(view->durationTextFiled()->stringValue(), "00:00:00");
  view->setDuration(5000);
  // The same duration again touches nothing.
  view->slider()->setMaxValue(7);
  view->setDuration(5000);
  EXPECT_EQ(view->slider()->maxValue(), 7);
}

TEST_F(SliderControlTest, AnEqualPlayTimeLeavesTheLabelsAlone) {
  view->setCurrentPlayTime(65000);
  EXPECT_EQ(view->playTextFiled()->stringValue(), "00:01:05");
  EXPECT_EQ(view->slider()->doubleValue(), 65000);
  // The marker would be overwritten if the equal time below wrote the label again. A different
  // time, 323000 ms or 5 minutes 23 seconds, does replace it.
  view->playTextFiled()->setStringValue("marker");
  view->setCurrentPlayTime(65000);
  EXPECT_EQ(view->playTextFiled()->stringValue(), "marker");
  view->setCurrentPlayTime(323000);
  EXPECT_EQ(view->playTextFiled()->stringValue(), "00:05:23");
  EXPECT_EQ(view->slider()->doubleValue(), 323000);
}

TEST_F(SliderControlTest, AClickReportsBeginOnePositionAndEnd) {
  // Moves the pointer over the slider first and then clears the log, so the hover report does not
  // mix with those of the click.
  mouse(EventType::MouseMoved, at(100));
  delegate->log.clear();
  mouse(EventType::LeftMouseDown, at(100));
  mouse(EventType::LeftMouseUp, at(100));
  const std::string position = "to:" + std::to_string(valueAt(100));
  // A release without a drag does not repeat the position, so there is one "to" between begin and
  // end.
  EXPECT_EQ(delegate->log, (Log{"begin", position, "end"}));
  EXPECT_FALSE(delegate->dragAtBegin);
  EXPECT_FALSE(view->sliderDrag());
  EXPECT_EQ(view->currentPlayTime(), valueAt(100));
  EXPECT_EQ(view->playTextFiled()->stringValue(), KVPPlayerSliderControlView::timeString(valueAt(100)));
}

TEST_F(SliderControlTest, ADragReportsEachDragAndOnceMoreAtTheRelease) {
  mouse(EventType::LeftMouseDown, at(100));
  mouse(EventType::LeftMouseDragged, at(150));
  EXPECT_TRUE(view->sliderDrag());
  mouse(EventType::LeftMouseDragged, at(200));
  mouse(EventType::LeftMouseUp, at(200));
  EXPECT_FALSE(view->sliderDrag());
  const auto to = [this](double x) { return "to:" + std::to_string(valueAt(x)); };
  // The position at 200 appears twice: once for the last drag and once for the release at the same
  // point. The press contributes the first position, before any drag.
  EXPECT_EQ(delegate->log, (Log{"begin", to(100), to(150), to(200), to(200), "end"}));
  EXPECT_EQ(view->currentPlayTime(), valueAt(200));
}

TEST_F(SliderControlTest, DraggingPastTheEndsReportsTheRange) {
  mouse(EventType::LeftMouseDown, at(200));
  // This point is left of the view but still inside the window, at window x 10. The next one, at
  // window x 510, lies beyond the window's right edge. Both give values outside the range, which
  // are held at 0 and at 400000.
  mouse(EventType::LeftMouseDragged, at(-40));
  mouse(EventType::LeftMouseDragged, at(460));
  mouse(EventType::LeftMouseUp, at(460));
  // Only the seek reports: leaving the window on the way may add an exit.
  Log seeks;
  for (const std::string& entry : delegate->log) {
    if (entry != "exit") {
      seeks.push_back(entry);
    }
  }
  EXPECT_EQ(seeks,
            (Log{"begin", "to:" + std::to_string(valueAt(200)), "to:0", "to:400000", "to:400000", "end"}));
  // 400000 ms are 400 s, that is 6 minutes 40 seconds. At the right end the play time label must
  // show the same text as the duration label.
  EXPECT_EQ(view->durationTextFiled()->stringValue(), "00:06:40");
  EXPECT_EQ(view->playTextFiled()->stringValue(), "00:06:40");
}

TEST_F(SliderControlTest, ADragCancelledByDisablingOrRemovalEndsTheSeekOnce) {
  // Pairs each way of cancelling with the step that undoes it, so the second case starts from an
  // enabled view that is back in the window.
  struct Case {
    const char* name;
    std::function<void()> cancel;
    std::function<void()> restore;
  } cases[] = {
      {"disabled", [this] { view->setEnable(false); }, [this] { view->setEnable(true); }},
      {"removed", [this] { view->removeFromSuperview(); },
       [this] { window->contentView()->addSubview(view); }},
  };
  const auto to = [this](double x) { return "to:" + std::to_string(valueAt(x)); };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    delegate->log.clear();
    mouse(EventType::LeftMouseDown, at(100));
    mouse(EventType::LeftMouseDragged, at(150));
    c.cancel();
    // The seek ends at the cancel, where the drag had taken it.
    EXPECT_EQ(delegate->log, (Log{"begin", to(100), to(150), "end"}));
    EXPECT_FALSE(view->sliderDrag());
    EXPECT_FALSE(view->slider()->isTracking());
    // Back in place before the button comes up: the late release reports nothing more.
    c.restore();
    mouse(EventType::LeftMouseUp, at(200));
    // Together these two checks show that the late release added nothing: a further entry would
    // either stand last in place of "end" or be a second "end".
    EXPECT_EQ(delegate->log.back(), "end");
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "end"), 1);
  }
}

// The end report belongs to a seek in progress. Here the click has already finished, so disabling,
// enabling and removing the view must not send another one.
TEST_F(SliderControlTest, DisablingOrRemovingAnIdleSliderReportsNothing) {
  mouse(EventType::LeftMouseDown, at(100));
  mouse(EventType::LeftMouseUp, at(100));
  delegate->log.clear();
  view->setEnable(false);
  view->setEnable(true);
  view->removeFromSuperview();
  EXPECT_TRUE(delegate->log.empty());
}

TEST_F(SliderControlTest, ADisabledSliderReportsNoPresses) {
  view->setEnable(false);
  mouse(EventType::LeftMouseDown, at(100));
  mouse(EventType::LeftMouseUp, at(100));
  for (const std::string& entry : delegate->log) {
    // The pointer may still report hover times over a disabled slider, so entries starting with
    // "hover" are allowed, while a begin, a position or an end fails the check.
    EXPECT_EQ(entry.rfind("hover", 0), 0u) << entry;
  }
  EXPECT_EQ(view->currentPlayTime(), 0);
}

TEST_F(SliderControlTest, AnActionOutsideMouseHandlingOnlyMovesThePosition) {
  view->slider()->setDoubleValue(90500.7);
  // Setting the value alone does not tell the view; the action does. With no press under way the
  // view takes over the position but sends no seek reports, so a change made in code is not
  // mistaken for the user's.
  view->slider()->sendAction();
  EXPECT_TRUE(delegate->log.empty());
  // The fraction of 90500.7 is dropped, not rounded up. The label then shows 90 whole seconds as
  // one minute and thirty.
  EXPECT_EQ(view->currentPlayTime(), 90500);
  EXPECT_EQ(view->playTextFiled()->stringValue(), "00:01:30");
}

TEST_F(SliderControlTest, HoverMapsThePointerAcrossTheTrackToTheDuration) {
  mouse(EventType::MouseMoved, at(100));
  mouse(EventType::MouseMoved, at(300.5));
  ASSERT_FALSE(delegate->hovers.empty());
  // The fraction of the point counts: 300.5 of 400 points, times 400000 ms, is 300500.
  EXPECT_EQ(delegate->hovers.back(), 300500);
  EXPECT_EQ(delegate->log.front(), "hover:100000");
  // The track's edges give 0 and the duration.
  auto& track = *view->trackingView();
  // Handed straight to the view, so the result does not depend on whether the window counts the
  // exact edge of the track as inside.
  view->mouseMoved(Event::mouseEvent(EventType::MouseMoved, at(0), 0, 9), track);
  EXPECT_EQ(delegate->hovers.back(), 0);
  view->mouseMoved(Event::mouseEvent(EventType::MouseMoved, at(400), 0, 9), track);
  EXPECT_EQ(delegate->hovers.back(), 400000);
}

TEST_F(SliderControlTest, HoverWithoutADurationReportsZero) {
  view->setDuration(0);
  mouse(EventType::MouseMoved, at(100));
  mouse(EventType::MouseMoved, at(350));
  ASSERT_EQ(delegate->hovers.size(), 2u);
  // Hover times scale with the duration and not with the slider's range. That range is 0 to 100
  // here, so using it would give 25 at x 100 instead of 0.
  EXPECT_EQ(delegate->hovers, (std::vector<double>{0, 0}));
}

TEST_F(SliderControlTest, HoverTimesFollowTheTrackBesideTheLabels) {
  view->setShowTime(true);
  // The track runs from x 60 to 340 of the view.
  mouse(EventType::MouseMoved, at(130));
  ASSERT_FALSE(delegate->hovers.empty());
  // 130 less the 60 points of the left label is 70, a quarter of the 280-point track, so about
  // 100000 ms. Measured over the whole view it would be 130000.
  EXPECT_DOUBLE_EQ(delegate->hovers.back(), 70.0 / 280.0 * 400000);
}

TEST_F(SliderControlTest, LeavingTheSliderReportsAnExit) {
  mouse(EventType::MouseMoved, at(100));
  // Plain window coordinates, left of the view and above it. The move before this one puts the
  // pointer on the track, as an exit needs an entry first.
  mouse(EventType::MouseMoved, {10, 90});
  ASSERT_FALSE(delegate->log.empty());
  EXPECT_EQ(delegate->log.back(), "exit");
}

TEST_F(SliderControlTest, ScrollsOverTheSliderAreForwardedOnceSettled) {
  mouse(EventType::MouseMoved, at(100));
  delegate->log.clear();
  // The track view settles a direction after more than five events along one axis.
  scroll(at(100), -12, 5);
  EXPECT_TRUE(delegate->log.empty());
  // The sixth event settles the direction and is itself forwarded, as is the seventh, hence two
  // entries. The five before are not sent afterwards. A negative vertical delta is reported as
  // direction 1.
  scroll(at(100), -12, 2);
  EXPECT_EQ(delegate->log, (Log{"scroll:1", "scroll:1"}));
  EXPECT_EQ(delegate->scrollDeltaY, -12);
}

TEST_F(SliderControlTest, ScrollsOverTheLabelsAreNotTheSlidersToReport) {
  view->setShowTime(true);
  mouse(EventType::MouseMoved, at(20));
  // Eight events would be enough to settle a direction over the track, so the empty log comes from
  // the place alone: x 20 is within the 60 points of the left label.
  scroll(at(20), 12, 8);
  EXPECT_TRUE(delegate->log.empty());
}

TEST_F(SliderControlTest, NothingIsReportedOnceTheDelegateIsGone) {
  // Drops the fixture's reference. The view must not own its delegate, or the delegate would live
  // on, and it has to check that the delegate still exists before each report.
  delegate.reset();
  mouse(EventType::LeftMouseDown, at(100));
  mouse(EventType::LeftMouseDragged, at(120));
  mouse(EventType::LeftMouseUp, at(120));
  // The view still follows the slider.
  EXPECT_EQ(view->currentPlayTime(), valueAt(120));
  EXPECT_FALSE(view->sliderDrag());
}

// The size of the slider, its range and value, and the rectangle in which its knob should stand.
struct KnobCase {
  pal::Size bounds;
  double min, max, value;
  pal::Rect knob;
};

class KnobTable : public ::testing::TestWithParam<KnobCase> {};

TEST_P(KnobTable, KnobStandsAtTheValueRoundedHalfAway) {
  const KnobCase& c = GetParam();
  auto slider = std::make_shared<KVPPlayerSlider>(pal::Rect{{0, 0}, c.bounds});
  slider->setMinValue(c.min);
  slider->setMaxValue(c.max);
  slider->setDoubleValue(c.value);
  EXPECT_EQ(slider->playerCell().knobRectFlipped(true), c.knob);
  // The flag must not change the result. At a height of 19 this matters: the knob stands at y 5,
  // and mirroring it would give 4.
  EXPECT_EQ(slider->playerCell().knobRectFlipped(false), c.knob);
}

// The knob is 2 wide and 10 high. Its x is the value's share of the range times the width less 2:
// a quarter of 400 is 100, and half of 5 is 2.5, rounded to 3. Its y is half the height left over:
// 8 / 2 is 4 for a height of 18, and 4.5 becomes 5 for 19. An equal minimum and maximum would mean
// dividing zero by zero, so that case needs its own answer.
INSTANTIATE_TEST_SUITE_P(Geometry,
                         KnobTable,
                         ::testing::Values(KnobCase{{402, 18}, 0, 100, 0, {0, 4, 2, 10}},
                                           KnobCase{{402, 18}, 0, 100, 100, {400, 4, 2, 10}},
                                           KnobCase{{402, 18}, 0, 100, 25, {100, 4, 2, 10}},
                                           // 2.5 and 4.5 round away from zero.
                                           KnobCase{{7, 19}, 0, 1, 0.5, {3, 5, 2, 10}},
                                           KnobCase{{11, 18}, 10, 20, 15, {5, 4, 2, 10}},
                                           // An empty range keeps the knob at the start.
                                           KnobCase{{100, 18}, 5, 5, 5, {0, 4, 2, 10}}));

TEST(SliderKnob, WithoutAControlViewTheBoundsAreZero) {
  KVPPlayerSliderCell cell;
  cell.setMinValue(0);
  cell.setMaxValue(10);
  cell.setDoubleValue(5);
  EXPECT_EQ(cell.knobSize(), (pal::Size{2, 10}));
  // The same arithmetic with zero bounds: half of 0 - 2 gives x -1, and half of 0 - 10 gives y -5.
  // The size of the knob does not depend on the bounds.
  EXPECT_EQ(cell.knobRectFlipped(false), (pal::Rect{-1, -5, 2, 10}));
}

TEST_F(SliderControlTest, DrawsAThinWhiteKnobOverTheFilledBar) {
  // Half of the duration, so the knob starts at half of 400 - 2, which is x 199.
  view->setCurrentPlayTime(200000);
  // Draws the window now, so that the backing image read next holds the new position.
  window->display();
  const auto image = window->backingImage();
  // The knob: x 199 to 201 of the slider (at x 50 of the window), 10 high around the middle (y 50).
  const auto white = pal::testing::bytes(pal::Color::whiteColor());
  EXPECT_EQ(pal::testing::pixelAtPoint(*image, 50 + 200, 50), white);
  // The knob reaches from y 45 to 55, so 46.5 is still on it while 44, checked next, lies just
  // below.
  EXPECT_EQ(pal::testing::pixelAtPoint(*image, 50 + 200, 46.5), white);
  EXPECT_NE(pal::testing::pixelAtPoint(*image, 50 + 200, 44), white);
  // Beside it the thin bar, filled before the knob and not after it; neither is white.
  const auto filled = pal::testing::pixelAtPoint(*image, 50 + 100, 50);
  const auto empty = pal::testing::pixelAtPoint(*image, 50 + 300, 50);
  EXPECT_NE(filled, white);
  EXPECT_NE(filled, empty);
  EXPECT_GT(filled[3], 0);
  // Two points above the bar nothing is drawn.
  EXPECT_EQ(pal::testing::pixelAtPoint(*image, 50 + 100, 53), pal::testing::kClear);
}

}  // namespace
