/*
 * Checks how a point finds its view, how an event finds its handler, and which values events and
 * tracking areas carry or reject. The hit tests run on a fixed view tree inside a window, while
 * the dispatch tests call event() directly on views that have no window. Dispatch results are read
 * from a shared log compared as a whole, so an extra or misplaced handler call fails a test just
 * as a missing one does.
 */
#include <gtest/gtest.h>

#include "pal/foundation/Exception.h"
#include "pal/ui/Window.h"
#include "pal/ui/tests/EventTestSupport.h"

namespace pal {
namespace {

using testing::RecordingView;

// content (100 x 100, unflipped)
//   left   {0, 0, 50, 100}
//     button {10, 10, 20, 20}
//   right  {50, 0, 50, 100}, flipped
//     top    {0, 0, 50, 30}      (visual top of right: base y 70..100)
//     hidden {0, 30, 50, 70}, hidden
//   overlay {40, 40, 20, 20}    (in front of both)
struct Tree {
  // Must stay the first member: the views below bind a reference to it while they are constructed,
  // and members are destroyed in reverse order, so it also outlives them. A copied Tree would
  // share views that still write to the original's log.
  std::vector<std::string> log;
  Ref<Window> window = Window::make({100, 100});
  Ref<RecordingView> left = std::make_shared<RecordingView>("left", Rect(0, 0, 50, 100), log);
  Ref<RecordingView> button = std::make_shared<RecordingView>("button", Rect(10, 10, 20, 20), log);
  Ref<RecordingView> right = std::make_shared<RecordingView>("right", Rect(50, 0, 50, 100), log, true);
  Ref<RecordingView> top = std::make_shared<RecordingView>("top", Rect(0, 0, 50, 30), log);
  Ref<RecordingView> hidden = std::make_shared<RecordingView>("hidden", Rect(0, 30, 50, 70), log);
  Ref<RecordingView> overlay = std::make_shared<RecordingView>("overlay", Rect(40, 40, 20, 20), log);
  // Order matters among siblings: a subview added later lies in front, so overlay has to come last
  // to cover both left and right.
  Tree() {
    left->addSubview(button);
    right->addSubview(top);
    right->addSubview(hidden);
    hidden->setHidden(true);
    window->contentView()->addSubview(left);
    window->contentView()->addSubview(right);
    window->contentView()->addSubview(overlay);
  }
  std::string nameAt(Point p) const {
    View* v = window->contentView()->hitTest(p);
    if (!v) {
      return "none";
    }
    if (v == window->contentView()) {
      return "content";
    }
    // The cast is unchecked. It holds because every view in the tree other than the content view
    // is a RecordingView; adding a plain View to the fixture would make this undefined behaviour.
    return static_cast<RecordingView*>(v)->name();
  }
};

TEST(EventHitTest, FindsTheFrontmostDeepestVisibleView) {
  Tree tree;
  // Points are in the content view's unflipped coordinates. Button spans 10 to 30 on both axes, so
  // (10, 10) misses on its minimum y edge and (15, 30) hits on its maximum one. Inside the flipped
  // right view y becomes 100 - y: (70, 90) maps to (20, 10), within top, while (70, 70) maps to
  // (20, 30), just past it. (99, 1) maps to (49, 99), which lies in the hidden view's frame, yet
  // the answer is right.
  struct Case {
    Point point;
    const char* expected;
  } cases[] = {
      {{15, 15}, "button"},  {{10, 10}, "left"},    // in an unflipped superview the minimum y edge is outside
      {{30, 15}, "left"},    {{15, 30}, "button"},  // the maximum y edge is inside too, the maximum x not
      {{45, 45}, "overlay"}, {{55, 55}, "overlay"}, {{70, 90}, "top"},
      {{70, 70}, "right"},  // a flipped superview: the maximum y edge (base y 70) is outside     {{70, 50},
                            // "right"},  // where the hidden view lies
      {{99, 1}, "right"},    {{100, 50}, "none"},   {{-1, 50}, "none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(tree.nameAt(c.point), c.expected) << c.point.toString();
  }
  // The view that hitTest is called on checks its own hidden state too, so (15, 15), which found
  // button above, now gives null.
  tree.window->contentView()->setHidden(true);
  EXPECT_EQ(tree.nameAt({15, 15}), "none");
}

TEST(EventDispatch, EachTypeReachesItsHandler) {
  std::vector<std::string> log;
  auto view = std::make_shared<RecordingView>("v", Rect(0, 0, 10, 10), log);
  auto area = TrackingArea::make(Rect(), TrackingMouseEnteredAndExited | TrackingActiveAlways, view);
  // Doubles as the source event for the tracking events below, which are built from an existing
  // mouse event plus the area concerned.
  const Event mouseDown = Event::mouseEvent(EventType::LeftMouseDown, {1, 1}, 0, 1.0, 2);
  struct Case {
    Event event;
    const char* handler;
  } cases[] = {
      {mouseDown, "v:mouseDown"},
      {Event::mouseEvent(EventType::LeftMouseUp, {1, 1}, 0, 1), "v:mouseUp"},
      {Event::mouseEvent(EventType::LeftMouseDragged, {1, 1}, 0, 1), "v:mouseDragged"},
      {Event::mouseEvent(EventType::MouseMoved, {1, 1}, 0, 1), "v:mouseMoved"},
      {Event::mouseEvent(EventType::RightMouseDown, {1, 1}, 0, 1), "v:rightMouseDown"},
      {Event::mouseEvent(EventType::RightMouseUp, {1, 1}, 0, 1), "v:rightMouseUp"},
      {Event::scrollWheelEvent({1, 1}, 0, 1, 0, 3, true), "v:scrollWheel"},
      {Event::keyEvent(EventType::KeyDown, {}, 0, 1, "a", "a", false, 0), "v:keyDown"},
      {Event::keyEvent(EventType::KeyUp, {}, 0, 1, "a", "a", false, 0), "v:keyUp"},
      {Event::trackingEvent(EventType::MouseEntered, mouseDown, area), "v:mouseEntered"},
      {Event::trackingEvent(EventType::MouseExited, mouseDown, area), "v:mouseExited"},
      {Event::trackingEvent(EventType::CursorUpdate, mouseDown, area), "v:cursorUpdate"},
  };
  for (const Case& c : cases) {
    // Cleared for each case, so the one-element comparison shows that exactly one handler ran for
    // this event.
    log.clear();
    EXPECT_TRUE(view->event(c.event));
    EXPECT_EQ(log, std::vector<std::string>{c.handler}) << c.handler;
  }
}

// For a disabled view event() returns false for press, scroll and key input, and true for the
// tracking event. Dropping is not the same as leaving unhandled: an unhandled event climbs to the
// superview, a dropped one stops here.
TEST(EventDispatch, ADisabledViewDropsInputButStillHearsTheMouseComeAndGo) {
  std::vector<std::string> log;
  auto parent = std::make_shared<RecordingView>("parent", Rect(0, 0, 20, 20), log);
  auto control = std::make_shared<RecordingView>("control", Rect(0, 0, 10, 10), log);
  parent->addSubview(control);
  control->enabled = false;
  auto area = TrackingArea::make(Rect(), TrackingMouseEnteredAndExited | TrackingActiveAlways, control);
  const Event press = Event::mouseEvent(EventType::LeftMouseDown, {1, 1}, 0, 1);
  EXPECT_FALSE(control->event(press));
  EXPECT_FALSE(control->event(Event::scrollWheelEvent({1, 1}, 0, 1, 0, 1, false)));
  EXPECT_FALSE(control->event(Event::keyEvent(EventType::KeyDown, {}, 0, 1, "x", "x", false, 7)));
  EXPECT_TRUE(control->event(Event::trackingEvent(EventType::MouseEntered, press, area)));
  EXPECT_EQ(log, std::vector<std::string>{"control:mouseEntered"});  // nothing reached the parent either
}

TEST(EventDispatch, UnhandledEventsClimbToTheSuperview) {
  std::vector<std::string> log;
  auto parent = std::make_shared<RecordingView>("parent", Rect(0, 0, 20, 20), log);
  // A plain View overrides no handlers, so the inherited ones pass the event to the next
  // responder, which addSubview has made the parent.
  auto plain = std::make_shared<View>(Rect(0, 0, 10, 10));
  parent->addSubview(plain);
  plain->event(Event::mouseEvent(EventType::RightMouseDown, {1, 1}, 0, 1));
  plain->event(Event::scrollWheelEvent({1, 1}, 0, 1, 0, 1, false));
  // The extra parentheses are needed because the preprocessor does not group by braces and would
  // split the macro argument at the comma.
  EXPECT_EQ(log, (std::vector<std::string>{"parent:rightMouseDown", "parent:scrollWheel"}));
}

TEST(EventValues, FieldsAndDeltas) {
  const Event press = Event::mouseEvent(EventType::RightMouseDown, {3, 4}, EventModifierFlagShift, 12.5, 2);
  // Pins the raw enum value, so renumbering the event types fails here.
  EXPECT_EQ(static_cast<int>(press.type()), 3);
  // No button is passed in; the number follows from the event type.
  EXPECT_EQ(press.buttonNumber(), 1);
  EXPECT_EQ(press.clickCount(), 2);
  EXPECT_EQ(press.locationInWindow(), (Point{3, 4}));
  EXPECT_EQ(press.modifierFlags(), 1u << 17);
  EXPECT_EQ(press.timestamp(), 12.5);
  // The click count of 3 is discarded, as a move has no clicks.
  EXPECT_EQ(Event::mouseEvent(EventType::MouseMoved, {}, 0, 0, 3).clickCount(), 0);
  const Event precise = Event::scrollWheelEvent({}, 0, 0, -4, 20, true);
  EXPECT_EQ(precise.scrollingDeltaY(), 20);
  // A precise scroll of 20 reads as 2 through deltaY, while scrollingDeltaY keeps the full 20. The
  // imprecise scroll below passes its 3 through unchanged.
  EXPECT_EQ(precise.deltaY(), 2);
  EXPECT_TRUE(precise.hasPreciseScrollingDeltas());
  EXPECT_EQ(Event::scrollWheelEvent({}, 0, 0, 0, 3, false).deltaY(), 3);
  // The two strings differ in case so that swapping the arguments or the accessors would show.
  const Event key = Event::keyEvent(EventType::KeyDown, {}, EventModifierFlagCommand, 0, "A", "a", true, 0);
  EXPECT_EQ(key.characters(), "A");
  EXPECT_EQ(key.charactersIgnoringModifiers(), "a");
  EXPECT_TRUE(key.isARepeat());
  EXPECT_TRUE(key.isUserInput());
}

TEST(EventTrackingArea, OptionsMustNameAnEventAndOneActiveRule) {
  auto owner = std::make_shared<View>();
  // In hex the decimal rows are 0x43, 0x23, 0x83 and 0x81. 0xA1 combines bit 0x20, accepted in
  // 0x23, with bit 0x80, accepted in 0x81; either passes alone with an event kind, but together
  // they throw.
  struct Case {
    unsigned options;
    bool valid;
  } cases[] = {
      {0x243, true}, {0x241, true}, {0x23, true}, {67, true},
      {35, true},    {131, true},   {129, true},  {0x40, false},  // no event kind
      {0x01, false},                                              // no active rule
      {0xA1, false},                                              // two active rules
  };
  for (const Case& c : cases) {
    if (c.valid) {
      // Valid options must also come back unaltered, not merely be accepted.
      EXPECT_EQ(TrackingArea::make(Rect(), c.options, owner)->options(), c.options);
    } else {
      // A failure prints the options in decimal, so 0xA1 appears as 161.
      EXPECT_THROW(TrackingArea::make(Rect(), c.options, owner), InvalidArgumentException) << c.options;
    }
  }
}

}  // namespace
}  // namespace pal
