/*
 * Checks how a window turns raw events into calls on its views: tracking-area entries, exits and
 * moves, press and key routing, and the event reported as current during a delivery. Further tests
 * cover views joining and leaving a window, and the minimum size. The event tests build events by
 * hand and push them through sendEvent; the helper views append what they receive to a log, so one
 * comparison checks both content and order. The window remembers the mouse position, the areas
 * entered and the pressed view between events, so a step's result depends on the steps before it.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "pal/ui/Window.h"
#include "pal/ui/tests/EventTestSupport.h"

namespace pal {
namespace {

using testing::RecordingView;

// A view that rebuilds one tracking area over its bounds whenever asked, as the view kit's views do.
class TrackedView : public RecordingView {
 public:
  TrackedView(std::string name, Rect frame, std::vector<std::string>& log, unsigned options)
      : RecordingView(std::move(name), frame, log), options_(options) {}
  void updateTrackingAreas() override {
    ++updates;
    // The old area goes before a new one is added; otherwise each rebuild would leave another area
    // behind and one crossing could be logged more than once.
    if (area_) {
      removeTrackingArea(area_.get());
    }
    // shared_from_this needs a shared_ptr that already owns the view, so the area cannot be built
    // in the constructor and the tests create these views with make_shared.
    area_ = TrackingArea::make(bounds(), options_, std::static_pointer_cast<Responder>(shared_from_this()));
    addTrackingArea(area_);
  }
  // Compared before and after a move, this shows whether the window asked for a rebuild.
  int updates = 0;

 private:
  unsigned options_;
  Ref<TrackingArea> area_;
};

void move(Window& window, Point p) {
  window.sendEvent(Event::mouseEvent(EventType::MouseMoved, p, 0, 0));
}

TEST(WindowTracking, ScriptedPathGivesEnteredMovedAndExitedInOrder) {
  std::vector<std::string> log;
  auto window = Window::make({100, 100});
  window->makeKeyWindow();
  // a spans x 0 to 40 and b x 30 to 70, so x = 35 lies in both. Their options differ only in bit
  // 0x2: a logs moves and b does not.
  auto a = std::make_shared<TrackedView>("a", Rect(0, 0, 40, 40), log, 0x243);   // moved, in visible rect
  auto b = std::make_shared<TrackedView>("b", Rect(30, 0, 40, 40), log, 0x241);  // overlaps a, no moves
  auto keyOnly = std::make_shared<TrackedView>("k", Rect(80, 80, 20, 20), log, 0x21);
  window->contentView()->addSubview(a);
  window->contentView()->addSubview(b);
  window->contentView()->addSubview(keyOnly);

  // {50, 50} is outside all three areas, so the first step must log nothing and the last one only
  // closes k.
  const Point path[] = {{50, 50}, {10, 10}, {20, 10}, {35, 10}, {60, 10}, {90, 90}, {50, 50}};
  for (Point p : path) {
    move(*window, p);
  }
  // At {35, 10} b's entry comes before a's move although a was added first: crossings are
  // delivered ahead of moves.
  EXPECT_EQ(log, (std::vector<std::string>{
                     "a:mouseEntered", "a:mouseMoved",   // {10, 10}
                     "a:mouseMoved",                     // {20, 10}
                     "b:mouseEntered", "a:mouseMoved",   // {35, 10}: inside both
                     "a:mouseExited",                    // {60, 10}
                     "b:mouseExited", "k:mouseEntered",  // {90, 90}
                     "k:mouseExited",                    // {50, 50}
                 }));
  log.clear();
  // Not key: the key-window area stays quiet; the others do not care.
  window->resignKeyWindow();
  // The same point entered k while the window was key; now it must log nothing.
  move(*window, {90, 90});
  move(*window, {10, 10});
  EXPECT_EQ(log, (std::vector<std::string>{"a:mouseEntered", "a:mouseMoved"}));
  log.clear();
  // The mouse leaving the window exits every area it was in.
  window->sendEvent(Event::mouseEvent(EventType::MouseExited, {-5, 10}, 0, 0));
  EXPECT_EQ(log, std::vector<std::string>{"a:mouseExited"});
  EXPECT_FALSE(window->mouseLocationOutsideOfEventStream());
}

TEST(WindowTracking, GeometryChangesRebuildAreasBeforeTheNextMouseEvent) {
  std::vector<std::string> log;
  auto window = Window::make({100, 100});
  auto view = std::make_shared<TrackedView>("v", Rect(0, 0, 20, 20), log, 0x81);
  window->contentView()->addSubview(view);
  move(*window, {50, 50});
  // The first move may cause more than one rebuild, so later checks compare with this count
  // instead of a fixed number.
  const int updates = view->updates;
  EXPECT_GE(updates, 1);
  move(*window, {60, 60});
  EXPECT_EQ(view->updates, updates);  // nothing changed
  // The frame now spans 40 to 80 on both axes and so covers {60, 60}, the last known mouse
  // position.
  view->setFrame(Rect(40, 40, 40, 40));
  // The new area starts from where the mouse was (inside): no entered event for a view that moved under it.
  move(*window, {55, 55});
  EXPECT_EQ(view->updates, updates + 1);
  EXPECT_TRUE(log.empty());
  move(*window, {90, 90});
  EXPECT_EQ(log, std::vector<std::string>{"v:mouseExited"});
  // A hidden view's areas are not tracked.
  view->setHidden(true);
  // {50, 50} is inside the hidden view's frame, so an area still being tracked would add a second
  // entry to the log.
  move(*window, {50, 50});
  EXPECT_EQ(log.size(), 1u);
}

TEST(WindowTracking, AssumeInsideAndDragging) {
  std::vector<std::string> log;
  auto window = Window::make({100, 100});
  auto owner = std::make_shared<RecordingView>("o", Rect(0, 0, 100, 100), log);
  window->contentView()->addSubview(owner);
  // The three areas share one owner, so the log does not say which of them fired. Their rectangles
  // do not overlap, and the mouse position at each step tells them apart.
  owner->addTrackingArea(TrackingArea::make(Rect(0, 0, 10, 10), 0x181, owner));    // assume inside
  owner->addTrackingArea(TrackingArea::make(Rect(50, 50, 10, 10), 0x481, owner));  // during drag
  owner->addTrackingArea(TrackingArea::make(Rect(70, 70, 10, 10), 0x81, owner));
  move(*window, {30, 30});  // leaves the first area, which was assumed to hold the mouse
  EXPECT_EQ(log, std::vector<std::string>{"o:mouseExited"});
  log.clear();
  window->sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {30, 30}, 0, 1));
  window->sendEvent(Event::mouseEvent(EventType::LeftMouseDragged, {55, 55}, 0, 1));
  // {75, 75} leaves the second area, hence the exit during the drag. It also lies in the third,
  // whose options lack bit 0x400, so that entry is held back until after mouseUp.
  window->sendEvent(Event::mouseEvent(EventType::LeftMouseDragged, {75, 75}, 0, 1));
  window->sendEvent(Event::mouseEvent(EventType::LeftMouseUp, {75, 75}, 0, 1));
  EXPECT_EQ(log, (std::vector<std::string>{"o:mouseDown", "o:mouseEntered", "o:mouseDragged", "o:mouseExited",
                                           "o:mouseDragged", "o:mouseUp",
                                           "o:mouseEntered"}));  // the release catches up the third area
}

TEST(WindowEvents, PressDragAndReleaseStayWithThePressedView) {
  std::vector<std::string> log;
  auto window = Window::make({100, 100});
  auto a = std::make_shared<RecordingView>("a", Rect(0, 0, 50, 50), log);
  auto b = std::make_shared<RecordingView>("b", Rect(50, 50, 50, 50), log);
  window->contentView()->addSubview(a);
  window->contentView()->addSubview(b);
  struct Step {
    EventType type;
    Point at;
  } steps[] = {
      {EventType::LeftMouseDown, {10, 10}}, {EventType::LeftMouseDragged, {70, 70}},
      {EventType::LeftMouseUp, {70, 70}},   {EventType::RightMouseDown, {70, 70}},
      {EventType::RightMouseUp, {10, 10}},
  };
  // The left drag and release happen over b but go to a, which took the press. The right button
  // works the same way: pressed over b and released over a, it reports both to b.
  for (const Step& s : steps) {
    window->sendEvent(Event::mouseEvent(s.type, s.at, 0, 1));
  }
  // A scroll belongs to no press, so it goes to the view under {10, 10}, which is a.
  window->sendEvent(Event::scrollWheelEvent({10, 10}, 0, 1, 0, 2, true));
  EXPECT_EQ(log, (std::vector<std::string>{"a:mouseDown", "a:mouseDragged", "a:mouseUp", "b:rightMouseDown",
                                           "b:rightMouseUp", "a:scrollWheel"}));
}

TEST(WindowEvents, KeysGoToTheFirstResponder) {
  std::vector<std::string> log;
  auto window = Window::make({100, 100});
  auto field = std::make_shared<RecordingView>("field", Rect(0, 0, 50, 50), log);
  auto refuser = std::make_shared<RecordingView>("refuser", Rect(50, 50, 50, 50), log);
  window->contentView()->addSubview(field);
  window->contentView()->addSubview(refuser);
  const Event key = Event::keyEvent(EventType::KeyDown, {}, 0, 1, "a", "a", false, 0);
  EXPECT_EQ(window->firstResponder(), window.get());
  window->sendEvent(key);  // the window has no handler: nothing is logged
  EXPECT_TRUE(log.empty());

  field->acceptsFirst = true;
  window->sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {10, 10}, 0, 1));  // a click focuses it
  EXPECT_EQ(window->firstResponder(), field.get());
  EXPECT_FALSE(window->makeFirstResponder(refuser.get()));
  EXPECT_EQ(window->firstResponder(), window.get());  // the old one resigned, the new one refused
  // Focus has to be given back here, or the key events below would end at the window and go
  // unlogged.
  EXPECT_TRUE(window->makeFirstResponder(field.get()));
  window->sendEvent(key);
  window->sendEvent(Event::keyEvent(EventType::KeyUp, {}, 0, 1, "a", "a", false, 0));
  EXPECT_EQ(log, (std::vector<std::string>{"field:mouseDown", "field:keyDown", "field:keyUp"}));
  // Taking the focused view out of the tree returns focus to the window, so the first responder is
  // not left pointing at a view that is gone.
  field->removeFromSuperview();
  EXPECT_EQ(window->firstResponder(), window.get());
}

// The first hook is told the destination, null when leaving. The second reads window() itself, so
// its entry shows that the link has already changed by then.
class WindowWatcher : public View {
 public:
  using View::View;
  void viewWillMoveToWindow(Window* w) override { log.push_back(w ? "will:window" : "will:none"); }
  void viewDidMoveToWindow() override { log.push_back(window() ? "did:window" : "did:none"); }
  std::vector<std::string> log;
};

TEST(WindowTree, ViewsHearWhenTheyEnterAndLeaveAWindow) {
  auto window = Window::make({10, 10});
  auto parent = std::make_shared<View>(Rect(0, 0, 5, 5));
  auto child = std::make_shared<WindowWatcher>(Rect(0, 0, 1, 1));
  parent->addSubview(child);
  EXPECT_TRUE(child->log.empty());
  // Only the parent is added, yet the child must hear of it too: the news travels down the whole
  // subtree.
  window->contentView()->addSubview(parent);
  EXPECT_EQ(child->window(), window.get());
  parent->removeFromSuperview();
  EXPECT_EQ(child->window(), nullptr);
  // The child is still a subview of the detached parent at this point. As content view it is
  // stretched from 1 by 1 to the window's 10 by 10, and the window becomes its next responder.
  window->setContentView(child);
  EXPECT_EQ(child->frame(), Rect(0, 0, 10, 10));
  EXPECT_EQ(child->log, (std::vector<std::string>{"will:window", "did:window", "will:none", "did:none",
                                                  "will:window", "did:window"}));
  EXPECT_EQ(child->nextResponder(), window.get());
}

// Notes the window's current event while it is hit tested and while it handles a scroll; a scroll may send
// a press through the window from inside its own delivery.
class EventWatcher : public View {
 public:
  using View::View;
  View* hitTest(Point pointInSuperview) override {
    note("hit");
    return View::hitTest(pointInSuperview);
  }
  void scrollWheel(const Event&) override {
    note("scroll");
    if (nestPress) {
      // Cleared before sending, so that a scroll arriving from inside the nested delivery could
      // not start another press.
      nestPress = false;
      window()->sendEvent(Event::mouseEvent(EventType::LeftMouseDown, {5, 5}, 0, 0));
      note("after nested");
    }
  }
  void mouseDown(const Event&) override { note("down"); }
  void note(const char* where) {
    const Event* current = window() ? window()->currentEvent() : nullptr;
    // Only the type is copied. The window drops its current event when the delivery ends, so the
    // pointer must not be kept for later.
    seen.emplace_back(where, current ? std::optional<EventType>(current->type()) : std::nullopt);
    if (current) {
      // The tests create their events without naming a window, so a match here shows that
      // sendEvent tied the event to the window before any view saw it.
      EXPECT_EQ(current->window(), window());
    }
  }
  bool nestPress = false;
  std::vector<std::pair<std::string, std::optional<EventType>>> seen;
};

TEST(WindowEvents, TheCurrentEventIsTheOneBeingDeliveredAndOnlyDuringItsDelivery) {
  auto window = Window::make({10, 10});
  auto watcher = std::make_shared<EventWatcher>(Rect(0, 0, 10, 10));
  window->setContentView(watcher);
  EXPECT_EQ(window->currentEvent(), nullptr);

  watcher->nestPress = true;
  window->sendEvent(Event::scrollWheelEvent({5, 5}, 0, 0, 0, 3, true));
  using Seen = std::vector<std::pair<std::string, std::optional<EventType>>>;
  // The nested press replaces the scroll as current event for its own hit test and handler. The
  // last entry shows the scroll put back afterwards; simply clearing the current event after each
  // delivery would leave nothing there.
  EXPECT_EQ(watcher->seen, (Seen{{"hit", EventType::ScrollWheel},
                                 {"scroll", EventType::ScrollWheel},
                                 {"hit", EventType::LeftMouseDown},
                                 {"down", EventType::LeftMouseDown},
                                 {"after nested", EventType::ScrollWheel}}));
  EXPECT_EQ(window->currentEvent(), nullptr);

  // A hit test outside any delivery sees no event.
  watcher->seen.clear();
  window->contentView()->hitTest({5, 5});
  EXPECT_EQ(watcher->seen, (Seen{{"hit", std::nullopt}}));
}

TEST(WindowLimits, TheMinimumSizeIsKeptWithoutNegativeSidesAndEachChangeIsHeard) {
  auto window = Window::make({300, 200});
  EXPECT_EQ(window->minSize(), (Size{0, 0}));
  std::vector<Size> heard;
  window->setMinSizeHandler([&heard](Size size) { heard.push_back(size); });
  window->setMinSize({250, 140});
  window->setMinSize({250, 140});  // no change: not heard again
  // Each side is limited separately: -5 becomes 0 while 322 is kept, even though it exceeds the
  // window's height of 200. The handler hears the corrected size, not the requested one.
  window->setMinSize({-5, 322});
  EXPECT_EQ(window->minSize(), (Size{0, 322}));
  EXPECT_EQ(heard, (std::vector<Size>{{250, 140}, {0, 322}}));
  // The limit does not resize the window by itself.
  EXPECT_EQ(window->contentSize(), (Size{300, 200}));
}

}  // namespace
}  // namespace pal
