// Track view: clicks, taps and double clicks along scripted mouse paths through a window, scroll direction
// settling, the view's own tracking area; the tracking-object container's hover reports.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KVPView/View/MZRTrackView.h"
#include "KVPView/View/MZRTrackingObject.h"
#include "KVPView/View/MZRTrackingObjectContainer.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/ui/Window.h"

namespace {

using namespace std::chrono_literals;
using pal::Event;
using pal::EventType;

class RecordingTrackDelegate : public MZRTrackViewDelegate {
 public:
  bool respondsTo(Operation op) const override { return !(op == Operation::MouseTap && !implementsTap); }
  void mouseDown(const Event&, MZRTrackView&) override { log.push_back("down"); }
  void mouseTap(const Event& e, MZRTrackView&) override {
    log.push_back("tap");
    tapTimestamps.push_back(e.timestamp());
  }
  void mouseDoubleClick(const Event&, MZRTrackView&) override { log.push_back("double"); }
  void mouseUp(const Event&, MZRTrackView&) override { log.push_back("up"); }
  void mouseMoved(const Event&, MZRTrackView&) override { log.push_back("moved"); }
  void mouseEntered(const Event&, MZRTrackView&) override { log.push_back("entered"); }
  void mouseExited(const Event&, MZRTrackView&) override { log.push_back("exited"); }
  void mouseScrolled(const Event&, long direction, MZRTrackView&) override {
    log.push_back("scroll" + std::to_string(direction));
  }

  std::vector<std::string> log;
  std::vector<double> tapTimestamps;
  bool implementsTap = true;
};

// A superview that notes the events that climb to it from the track view.
class NextResponderView : public pal::View {
 public:
  using pal::View::View;
  void mouseDown(const Event&) override { log.push_back("next:down"); }
  void mouseUp(const Event&) override { log.push_back("next:up"); }
  void scrollWheel(const Event&) override { log.push_back("next:scroll"); }
  std::vector<std::string> log;
};

class TrackViewTest : public ::testing::Test {
 protected:
  TrackViewTest() {
    pal::Event::setDoubleClickInterval(0.5);
    window = pal::Window::make({400, 300});
    parent = std::make_shared<NextResponderView>(pal::Rect{0, 0, 400, 300});
    window->contentView()->addSubview(parent);
    track = std::make_shared<MZRTrackView>(pal::Rect{50, 50, 200, 100});
    parent->addSubview(track);
    delegate = std::make_shared<RecordingTrackDelegate>();
    track->setDelegate(delegate);
    // Clicks start with the mouse resting inside the view.
    window->sendEvent(Event::mouseEvent(EventType::MouseMoved, {100, 100}, 0, 0.5));
    delegate->log.clear();
  }

  void mouse(EventType type, double t, int clicks = 1, pal::Point at = {100, 100}) {
    window->sendEvent(Event::mouseEvent(type, at, 0, t, clicks));
  }
  void click(double t, int clicks = 1) {
    mouse(EventType::LeftMouseDown, t, clicks);
    mouse(EventType::LeftMouseUp, t + 0.05, clicks);
  }
  void scroll(double dx, double dy) {
    window->sendEvent(Event::scrollWheelEvent({100, 100}, 0, 0, dx, dy, true));
  }
  // A mouse wheel's notches: lines, not precise.
  void wheel(double dx, double dy) {
    window->sendEvent(Event::scrollWheelEvent({100, 100}, 0, 0, dx, dy, false));
  }

  pal::ManualClock clock;
  pal::Clock::Scope scope{clock};
  pal::Ref<pal::Window> window;
  pal::Ref<NextResponderView> parent;
  pal::Ref<MZRTrackView> track;
  std::shared_ptr<RecordingTrackDelegate> delegate;
};

using Log = std::vector<std::string>;

TEST_F(TrackViewTest, DefaultsMatchTheViewsContract) {
  EXPECT_EQ(track->trackingOption(), 67u);
  EXPECT_EQ(track->trackEventTypeOption(), 3);
  EXPECT_FALSE(track->notCaptureTheMouseEvent());
  EXPECT_EQ(track->scrollDirection(), MZRTrackView::kScrollNone);
}

TEST_F(TrackViewTest, DoubleClickReportsPressesReleasesAndOneDoubleClickButNoTap) {
  click(1.0, 1);
  click(1.2, 2);
  clock.advance(2s);
  EXPECT_EQ(delegate->log, (Log{"down", "up", "down", "up", "double"}));
}

TEST_F(TrackViewTest, SingleClickTapsOneDoubleClickIntervalAfterTheRelease) {
  click(1.0);
  clock.advance(490ms);
  EXPECT_EQ(delegate->log, (Log{"down", "up"}));
  clock.advance(20ms);
  EXPECT_EQ(delegate->log, (Log{"down", "up", "tap"}));
  // The tap carries the release, which becomes the last event.
  EXPECT_EQ(delegate->tapTimestamps, (std::vector<double>{1.05}));
  ASSERT_TRUE(track->lastEvent().has_value());
  EXPECT_EQ(track->lastEvent()->type(), EventType::LeftMouseUp);
}

// The desktop stamps events in whole milliseconds: a quick click's press and release may share one. It is
// still a click; a press that follows within the interval, even in the same millisecond, still cancels it.
TEST_F(TrackViewTest, APressAndReleaseOfOneMillisecondTapAndALaterPressCancelsTheTap) {
  mouse(EventType::LeftMouseDown, 1.0);
  mouse(EventType::LeftMouseUp, 1.0);
  clock.advance(510ms);
  EXPECT_EQ(delegate->log, (Log{"down", "up", "tap"}));

  delegate->log.clear();
  mouse(EventType::LeftMouseDown, 3.0);
  mouse(EventType::LeftMouseUp, 3.0);
  mouse(EventType::LeftMouseDown, 3.0, 1, {200, 120});  // elsewhere: a new click, not a double one
  clock.advance(510ms);
  EXPECT_EQ(delegate->log, (Log{"down", "up", "down"}));
}

TEST_F(TrackViewTest, TheIntervalComesFromTheEventSettings) {
  pal::Event::setDoubleClickInterval(0.2);
  click(1.0);
  clock.advance(210ms);
  EXPECT_EQ(delegate->log, (Log{"down", "up", "tap"}));
}

TEST_F(TrackViewTest, PressDragReleaseIsNoClick) {
  mouse(EventType::LeftMouseDown, 1.0);
  mouse(EventType::LeftMouseDragged, 1.1, 1, {120, 100});
  mouse(EventType::LeftMouseUp, 1.2, 1, {120, 100});
  clock.advance(1s);
  EXPECT_EQ(delegate->log, (Log{"down", "up"}));
}

TEST_F(TrackViewTest, ATapIsOnlyScheduledForADelegateThatTakesTaps) {
  delegate->implementsTap = false;
  click(1.0);
  EXPECT_EQ(clock.pendingTimerCount(), 0u);
  clock.advance(1s);
  EXPECT_EQ(delegate->log, (Log{"down", "up"}));
}

TEST_F(TrackViewTest, ReportingAndPassingOnFollowTheBitsAndTheCaptureFlag) {
  struct Case {
    long bits;
    bool notCapture;
    Log delegateLog;
    Log nextLog;
  };
  const Case cases[] = {
      {3, false, {"down", "up"}, {}},
      {3, true, {"down", "up"}, {"next:down", "next:up"}},
      {2, false, {}, {}},
      {2, true, {}, {"next:down", "next:up"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "bits " << c.bits << " notCapture " << c.notCapture);
    delegate->log.clear();
    parent->log.clear();
    delegate->implementsTap = false;
    track->setTrackEventTypeOption(c.bits);
    track->setNotCaptureTheMouseEvent(c.notCapture);
    click(1.0);
    EXPECT_EQ(delegate->log, c.delegateLog);
    EXPECT_EQ(parent->log, c.nextLog);
  }
}

TEST_F(TrackViewTest, OwnTrackingAreaReportsEnterMoveAndExitAlongAMousePath) {
  window->sendEvent(Event::mouseEvent(EventType::MouseMoved, {10, 10}, 0, 1.0));
  EXPECT_EQ(delegate->log, (Log{"exited"}));
  delegate->log.clear();
  // The move that enters is also a move inside the area.
  for (pal::Point p : {pal::Point{100, 100}, pal::Point{120, 110}, pal::Point{300, 250}}) {
    window->sendEvent(Event::mouseEvent(EventType::MouseMoved, p, 0, 1.0));
  }
  EXPECT_EQ(delegate->log, (Log{"entered", "moved", "moved", "exited"}));
  ASSERT_NE(track->trackingArea(), nullptr);
  EXPECT_EQ(track->trackingArea()->options(), 67u);
  EXPECT_EQ(track->trackingArea()->rect(), (pal::Rect{0, 0, 200, 100}));
}

TEST_F(TrackViewTest, ClearingTheAreaBitTakesTheAreaOffButKeepsTheField) {
  window->sendEvent(Event::mouseEvent(EventType::MouseMoved, {10, 10}, 0, 1.0));
  ASSERT_EQ(track->trackingAreas().size(), 1u);
  delegate->log.clear();
  track->setTrackEventTypeOption(MZRTrackView::kTrackMouseEvents);
  EXPECT_TRUE(track->trackingAreas().empty());
  EXPECT_NE(track->trackingArea(), nullptr);
  window->sendEvent(Event::mouseEvent(EventType::MouseMoved, {100, 100}, 0, 1.1));
  EXPECT_TRUE(delegate->log.empty());
}

TEST_F(TrackViewTest, ScrollsBelowTheMinimumOrWithEqualDeltasAreIgnored) {
  track->setTrackEventTypeOption(7);
  for (int i = 0; i < 10; ++i) {
    scroll(0, 3);
    scroll(6, -6);
    scroll(0, 0);
  }
  EXPECT_TRUE(delegate->log.empty());
  EXPECT_EQ(track->scrollVerticalCount(), 0);
  EXPECT_EQ(track->scrollDirection(), MZRTrackView::kScrollNone);
}

TEST_F(TrackViewTest, TheSixthVerticalEventSettlesTheDirectionThenEachIsReported) {
  track->setTrackEventTypeOption(7);
  for (int i = 1; i <= 5; ++i) {
    scroll(0, 8);
    EXPECT_TRUE(delegate->log.empty()) << "event " << i;
  }
  scroll(0, -8);
  EXPECT_EQ(delegate->log, (Log{"scroll1"}));
  EXPECT_GT(track->lastScrollTime(), 0);
  scroll(1, 8);
  EXPECT_EQ(delegate->log, (Log{"scroll1", "scroll1"}));
}

TEST_F(TrackViewTest, TheOtherAxisTakesOverAfterMoreThanTenEventsWithoutASettledReport) {
  track->setTrackEventTypeOption(7);
  for (int i = 0; i < 6; ++i) {
    scroll(0, 8);
  }
  delegate->log.clear();
  // Ten horizontal events, one vertical report (which restarts the horizontal count), then eleven.
  for (int i = 0; i < 10; ++i) {
    scroll(9, 0);
  }
  scroll(0, 8);
  EXPECT_EQ(delegate->log, (Log{"scroll1"}));
  for (int i = 0; i < 10; ++i) {
    scroll(9, 0);
  }
  EXPECT_EQ(delegate->log, (Log{"scroll1"}));
  scroll(9, 0);
  EXPECT_EQ(delegate->log, (Log{"scroll1", "scroll2"}));
  EXPECT_EQ(track->scrollDirection(), MZRTrackView::kScrollHorizontal);
  EXPECT_EQ(track->scrollVerticalCount(), 0);
}

// A wheel's notch is a step the user means: the first notch is reported, and so is each one after, also
// across to the other axis; a notch is a line of 10 points, above the minimum a touchpad's points need.
TEST_F(TrackViewTest, EachNotchOfAMouseWheelIsReportedAtOnce) {
  track->setTrackEventTypeOption(7);
  wheel(0, -1);
  EXPECT_EQ(delegate->log, (Log{"scroll1"}));
  for (int i = 0; i < 3; ++i) {
    wheel(0, -1);
  }
  wheel(1, 0);
  EXPECT_EQ(delegate->log, (Log{"scroll1", "scroll1", "scroll1", "scroll1", "scroll2"}));
  // A high-resolution wheel's eighth of a notch is under the minimum, as a touchpad's 1.25 points are.
  delegate->log.clear();
  wheel(0, 0.125);
  EXPECT_TRUE(delegate->log.empty());
}

TEST_F(TrackViewTest, ScrollsNeedTheScrollBitAndAnActiveApplicationOrKeyWindow) {
  auto settle = [&] {
    for (int i = 0; i < 6; ++i) {
      scroll(0, 8);
    }
  };
  settle();  // bits 3: no scroll bit
  EXPECT_TRUE(delegate->log.empty());
  track->setTrackEventTypeOption(7);
  window->setApplicationActive(false);
  settle();
  EXPECT_TRUE(delegate->log.empty());
  window->setApplicationActive(true);
  track->setTrackingOption(0x23);  // active in the key window
  settle();
  EXPECT_TRUE(delegate->log.empty());
  window->makeKeyWindow();
  settle();
  EXPECT_EQ(delegate->log, (Log{"scroll1"}));
}

TEST_F(TrackViewTest, ScrollsClimbToTheNextResponderOnlyWhenNotCaptured) {
  track->setTrackEventTypeOption(7);
  scroll(0, 8);
  EXPECT_TRUE(parent->log.empty());
  track->setNotCaptureScrollEvent(true);
  scroll(0, 8);
  EXPECT_EQ(parent->log, (Log{"next:scroll"}));
}

// A view that notes the hover reports it gets.
class HoverView : public pal::View, public MZRTrackingObject {
 public:
  HoverView(std::string name, pal::Rect frame, std::vector<std::string>& log)
      : pal::View(frame), name_(std::move(name)), log_(log) {}
  void mouseHovered(const Event&) override { log_.push_back(name_ + "+"); }
  void mouseUnhoverd(const Event&) override { log_.push_back(name_ + "-"); }

 private:
  std::string name_;
  std::vector<std::string>& log_;
};

class TrackingContainerTest : public ::testing::Test {
 protected:
  TrackingContainerTest() {
    window = pal::Window::make({400, 300});
    window->makeKeyWindow();
    container = std::make_shared<MZRTrackingObjectContainer>(pal::Rect{0, 0, 300, 200});
    window->contentView()->addSubview(container);
    // A plain view holding a hover view, and a hover view half outside a plain view that clips it.
    auto plain = std::make_shared<pal::View>(pal::Rect{10, 10, 100, 100});
    container->addSubview(plain);
    plain->addSubview(std::make_shared<HoverView>("a", pal::Rect{10, 10, 50, 50}, log));
    auto clip = std::make_shared<pal::View>(pal::Rect{150, 10, 100, 100});
    container->addSubview(clip);
    clip->addSubview(std::make_shared<HoverView>("b", pal::Rect{50, 10, 100, 50}, log));
  }

  void moveTo(pal::Point p) { window->sendEvent(Event::mouseEvent(EventType::MouseMoved, p, 0, 1.0)); }

  pal::Ref<pal::Window> window;
  pal::Ref<MZRTrackingObjectContainer> container;
  Log log;
};

TEST_F(TrackingContainerTest, DefaultOptionsAndAreaOverTheBounds) {
  moveTo({350, 250});
  EXPECT_EQ(container->trackingOptions(), 35u);
  ASSERT_NE(container->trackingArea(), nullptr);
  EXPECT_EQ(container->trackingArea()->rect(), (pal::Rect{0, 0, 300, 200}));
}

TEST_F(TrackingContainerTest, EveryObjectHearsOnEveryEnterMoveAndExit) {
  struct Step {
    pal::Point at;
    Log expected;
  };
  const Step path[] = {
      {{350, 250}, {}},                      // outside: no area event
      {{40, 40}, {"a+", "b-", "a+", "b-"}},  // entered over a (nested one level down), and moved
      {{45, 45}, {"a+", "b-"}},              // moved: told again although nothing changed
      {{180, 40}, {"a-", "b-"}},             // in the clipping view, but left of b
      {{230, 40}, {"a-", "b+"}},             // over b's visible half
      {{280, 40}, {"a-", "b-"}},             // over b's clipped-away half
      {{350, 250}, {"a-", "b-"}},            // exited: everyone unhovered
  };
  for (const auto& step : path) {
    SCOPED_TRACE(step.at.toString());
    log.clear();
    moveTo(step.at);
    EXPECT_EQ(log, step.expected);
  }
}

TEST_F(TrackingContainerTest, NothingIsDispatchedOutsideTheKeyWindowOrForANullView) {
  window->resignKeyWindow();
  moveTo({40, 40});
  EXPECT_TRUE(log.empty());
  container->dispatchMouseEvent(Event::mouseEvent(EventType::MouseMoved, {40, 40}, 0, 1), nullptr);
  EXPECT_TRUE(log.empty());
}

}  // namespace
