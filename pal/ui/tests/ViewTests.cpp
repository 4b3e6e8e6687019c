/*
 * Checks how a tree of views converts coordinates, keeps its children, collects areas to redraw
 * and passes size changes down. The conversion tests build a fresh ViewTree each time, because it
 * mixes flipped, shifted and scaled views and some tests change it. Cases of one kind stand in
 * tables, and SCOPED_TRACE names the row that fails. Small subclasses of View override its hooks
 * to record calls or to follow a size, which shows the order and number of calls the tree makes.
 * Views that join a tree are held by shared pointers; raw pointers only name or compare them.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "pal/foundation/Exception.h"
#include "pal/ui/View.h"

namespace {

using pal::Point;
using pal::Rect;
using pal::Ref;
using pal::Size;
using pal::View;
using pal::WindowOrderingMode;

// Counts y downwards from the top edge, both for its own points and for the frames of its
// subviews.
struct FlippedView : View {
  using View::View;
  bool isFlipped() const override { return true; }
};

// A tree with every kind of step:
//   root  unflipped, frame {10, 20, 400, 300}
//   a     unflipped in root, frame {50, 60, 200, 100}, bounds origin {5, 7}
//   b     flipped in root,   frame {100, 100, 200, 100}, bounds origin {0, 10}
//   c     unflipped in b,    frame {20, 30, 50, 40}
//   d     flipped in b,      frame {10, 20, 30, 30}
//   e     unflipped in root, frame {0, 0, 100, 100}, bounds size {50, 50} (drawn at twice the size)
struct ViewTree {
  // The tables below take raw pointers out of these references, so they hold only as long as the
  // ViewTree does.
  Ref<View> root = std::make_shared<View>(Rect(10, 20, 400, 300));
  Ref<View> a = std::make_shared<View>(Rect(50, 60, 200, 100));
  Ref<View> b = std::make_shared<FlippedView>(Rect(100, 100, 200, 100));
  Ref<View> c = std::make_shared<View>(Rect(20, 30, 50, 40));
  Ref<View> d = std::make_shared<FlippedView>(Rect(10, 20, 30, 30));
  Ref<View> e = std::make_shared<View>(Rect(0, 0, 100, 100));

  ViewTree() {
    // A bounds origin is the coordinate at the corner where the view starts counting: the point
    // (5, 7) of a lies at its frame origin (50, 60) in root. In flipped b that corner is the top
    // left, so its y runs from 10 at the top to 110 at the bottom.
    a->setBoundsOrigin({5, 7});
    b->setBoundsOrigin({0, 10});
    // 50 units of e cover 100 units of root, so one unit of e is 2 of root.
    e->setBoundsSize({50, 50});
    root->addSubview(a);
    root->addSubview(b);
    root->addSubview(e);
    b->addSubview(c);
    b->addSubview(d);
  }
};

// Converts each point there and back, and once more as seen from the target view. A null view
// means the base coordinates, in which root's own frame origin (10, 20) is added.
TEST(ViewConversion, PointsBetweenFlippedAndUnflippedViewsWithBoundsOrigins) {
  ViewTree t;
  struct Case {
    const char* name;
    View* from;
    Point point;
    View* to;
    Point expected;
  };
  // Traced for "c to base": the bottom left of c is y = 30 + 40 = 70 in flipped b, hence (20, 70).
  // The top of b is y = 200 in root and 10 in b, so y becomes 200 - (70 - 10) = 140 and x becomes
  // 100 + 20 = 120. Adding root's origin gives (130, 160).
  const Case cases[] = {
      {"a to base", t.a.get(), {5, 7}, nullptr, {60, 80}},
      {"a to root", t.a.get(), {5, 7}, t.root.get(), {50, 60}},
      {"b top-left to root", t.b.get(), {0, 10}, t.root.get(), {100, 200}},
      {"b bottom-left to root", t.b.get(), {0, 110}, t.root.get(), {100, 100}},
      {"b to base", t.b.get(), {0, 10}, nullptr, {110, 220}},
      {"c in flipped b", t.c.get(), {0, 0}, t.b.get(), {20, 70}},
      {"c to base", t.c.get(), {0, 0}, nullptr, {130, 160}},
      {"c to a (other branch)", t.c.get(), {0, 0}, t.a.get(), {75, 87}},
      {"d to c (flipped to unflipped)", t.d.get(), {0, 0}, t.c.get(), {-10, 50}},
      {"c to d (unflipped to flipped)", t.c.get(), {10, 5}, t.d.get(), {20, 45}},
      {"d to base", t.d.get(), {0, 0}, nullptr, {120, 210}},
      {"scaled e to root", t.e.get(), {10, 10}, t.root.get(), {20, 20}},
      {"root to scaled e", t.root.get(), {50, 30}, t.e.get(), {25, 15}},
      {"to itself", t.c.get(), {3, 4}, t.c.get(), {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Point there = c.from->convertPointToView(c.point, c.to);
    EXPECT_DOUBLE_EQ(there.x, c.expected.x);
    EXPECT_DOUBLE_EQ(there.y, c.expected.y);
    // The inverse has to undo the conversion, so the expected point must lead back to the starting
    // one.
    Point back = c.from->convertPointFromView(c.expected, c.to);
    EXPECT_DOUBLE_EQ(back.x, c.point.x);
    EXPECT_DOUBLE_EQ(back.y, c.point.y);
    // Base coordinates have no view to ask, so the check from the other side is left out for null.
    if (c.to) {
      Point same = c.to->convertPointFromView(c.point, c.from);
      EXPECT_DOUBLE_EQ(same.x, c.expected.x);
      EXPECT_DOUBLE_EQ(same.y, c.expected.y);
    }
  }
}

// A flip turns the upper edge of a rectangle into the one with the larger y, so converting the
// origin alone would give the wrong corner.
TEST(ViewConversion, RectanglesKeepTheirMinimumCornerAsOriginAcrossFlips) {
  ViewTree t;
  struct Case {
    const char* name;
    View* from;
    Rect rect;
    View* to;
    Rect expected;
  };
  // Traced for "part of d to c": the rectangle spans y 20 to 25 in b. The bottom of c is at 70
  // there, so it spans 70 - 25 = 45 to 70 - 20 = 50 in c, and the origin is the smaller value, 45.
  const Case cases[] = {
      {"c bounds in b is c's frame", t.c.get(), t.c->bounds(), t.b.get(), t.c->frame()},
      {"b bounds in root is b's frame", t.b.get(), t.b->bounds(), t.root.get(), t.b->frame()},
      {"c bounds to base", t.c.get(), {0, 0, 50, 40}, nullptr, {130, 160, 50, 40}},
      {"d bounds to root", t.d.get(), {0, 0, 30, 30}, t.root.get(), {110, 160, 30, 30}},
      {"part of d to c", t.d.get(), {0, 0, 10, 5}, t.c.get(), {-10, 45, 10, 5}},
      {"scaled e", t.e.get(), {10, 10, 5, 5}, t.root.get(), {20, 20, 10, 10}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.from->convertRectToView(c.rect, c.to), c.expected);
    EXPECT_EQ(c.from->convertRectFromView(c.expected, c.to), c.rect);
  }
}

TEST(ViewConversion, FrameSizeChangesKeepTheBoundsScale) {
  ViewTree t;
  // The scale of 2 stays, so the bounds follow the frame: 200 / 2 = 100 wide and 100 / 2 = 50
  // high. The point (10, 10) therefore still lands on (20, 20).
  t.e->setFrameSize({200, 100});
  EXPECT_EQ(t.e->bounds().size, (Size{100, 50}));
  Point p = t.e->convertPointToView({10, 10}, t.root.get());
  EXPECT_DOUBLE_EQ(p.x, 20);
  EXPECT_DOUBLE_EQ(p.y, 20);
  // Without a scale the bounds take the frame's new size, and their shifted origin (5, 7) is kept.
  t.a->setFrameSize({120, 80});
  EXPECT_EQ(t.a->bounds(), Rect(5, 7, 120, 80));
}

// A view counts as its own descendant, which is why the ancestor shared by b and d is b itself,
// whichever of the two is asked. Views of separate trees, and null, share none.
TEST(ViewTree, AncestryQueries) {
  ViewTree t;
  auto loose = std::make_shared<View>(Rect(0, 0, 5, 5));
  EXPECT_TRUE(t.d->isDescendantOf(t.root.get()));
  EXPECT_TRUE(t.d->isDescendantOf(t.d.get()));
  EXPECT_FALSE(t.b->isDescendantOf(t.d.get()));
  EXPECT_FALSE(t.d->isDescendantOf(nullptr));
  EXPECT_EQ(t.c->ancestorSharedWithView(t.d.get()), t.b.get());
  EXPECT_EQ(t.c->ancestorSharedWithView(t.a.get()), t.root.get());
  EXPECT_EQ(t.b->ancestorSharedWithView(t.d.get()), t.b.get());
  EXPECT_EQ(t.d->ancestorSharedWithView(t.b.get()), t.b.get());
  EXPECT_EQ(t.c->ancestorSharedWithView(loose.get()), nullptr);
  EXPECT_EQ(t.c->ancestorSharedWithView(nullptr), nullptr);
  EXPECT_EQ(t.c->window(), nullptr);
}

struct RecordingView : View {
  using View::View;
  // Not owned, and null until a test sets it; the hooks write nothing before then. The log has to
  // outlive the view's use of it.
  std::vector<std::string>* log = nullptr;
  std::string name;
  // A null target means the view is leaving its superview.
  void viewWillMoveToSuperview(View* to) override { note(to ? "will move" : "will leave"); }
  // Reads superview() to tell the two cases apart, so the pointer must already be updated when
  // this hook runs.
  void viewDidMoveToSuperview() override { note(superview() ? "did move" : "did leave"); }
  void didAddSubview(View*) override { note("added"); }
  void willRemoveSubview(View*) override { note("removing"); }
  void note(const std::string& what) {
    if (log) {
      log->push_back(name + " " + what);
    }
  }
};

// Lists the subviews from back to front as raw pointers, so that tests compare which objects they
// are and in what order.
std::vector<View*> order(const View& parent) {
  std::vector<View*> result;
  for (const auto& v : parent.subviews()) {
    result.push_back(v.get());
  }
  return result;
}

TEST(ViewTree, AddingRemovingAndPositionedInsertion) {
  auto parent = std::make_shared<View>();
  auto one = std::make_shared<View>();
  auto two = std::make_shared<View>();
  auto three = std::make_shared<View>();
  auto four = std::make_shared<View>();
  parent->addSubview(one);
  parent->addSubview(two);
  // Goes directly behind two, not behind all the others.
  parent->addSubview(three, WindowOrderingMode::Below, two.get());
  EXPECT_EQ(order(*parent), (std::vector<View*>{one.get(), three.get(), two.get()}));
  // Without a sibling to refer to, Below means behind every subview.
  parent->addSubview(four, WindowOrderingMode::Below, nullptr);
  EXPECT_EQ(order(*parent), (std::vector<View*>{four.get(), one.get(), three.get(), two.get()}));
  parent->addSubview(four, WindowOrderingMode::Above, one.get());  // moves within the same superview
  EXPECT_EQ(order(*parent), (std::vector<View*>{one.get(), four.get(), three.get(), two.get()}));
  // The front is the end of the list, and the view must not appear twice.
  parent->addSubview(one);  // already here: moves to the front
  EXPECT_EQ(order(*parent), (std::vector<View*>{four.get(), three.get(), two.get(), one.get()}));

  auto stranger = std::make_shared<View>();
  parent->addSubview(two, WindowOrderingMode::Above, stranger.get());  // not a subview: above all
  EXPECT_EQ(parent->subviews().back(), two);

  three->removeFromSuperview();
  EXPECT_EQ(three->superview(), nullptr);
  EXPECT_EQ(order(*parent), (std::vector<View*>{four.get(), one.get(), two.get()}));
  three->removeFromSuperview();  // no superview: nothing happens

  auto other = std::make_shared<View>();
  other->addSubview(one);  // leaves its old superview first
  EXPECT_EQ(one->superview(), other.get());
  EXPECT_EQ(order(*parent), (std::vector<View*>{four.get(), two.get()}));
}

TEST(ViewTree, RefusesCyclesAndNil) {
  auto parent = std::make_shared<View>();
  auto child = std::make_shared<View>();
  parent->addSubview(child);
  EXPECT_THROW(child->addSubview(parent), pal::InvalidArgumentException);
  EXPECT_THROW(child->addSubview(child), pal::InvalidArgumentException);
  EXPECT_THROW(parent->addSubview(nullptr), pal::InvalidArgumentException);
  // Out is no position among siblings, so it cannot be used to insert.
  EXPECT_THROW(parent->addSubview(std::make_shared<View>(), WindowOrderingMode::Out, nullptr),
               pal::InvalidArgumentException);
  // None of the refused calls may leave a trace: parent got no superview and still has its one
  // child.
  EXPECT_EQ(parent->superview(), nullptr);
  EXPECT_EQ(parent->subviews().size(), 1u);
}

TEST(ViewTree, ParentOwnsChildrenAndChildrenDoNotKeepTheParent) {
  auto parent = std::make_shared<View>();
  auto child = std::make_shared<View>();
  std::weak_ptr<View> watchChild = child;
  std::weak_ptr<View> watchParent = parent;
  parent->addSubview(child);
  // From here on the parent's reference is the only one that keeps the child alive.
  child.reset();
  EXPECT_FALSE(watchChild.expired());

  // Keeps the child past the death of its parent, so that its superview pointer can be checked for
  // null afterwards.
  auto kept = watchChild.lock();
  parent.reset();
  EXPECT_TRUE(watchParent.expired());
  EXPECT_EQ(kept->superview(), nullptr);

  auto parent2 = std::make_shared<View>();
  parent2->addSubview(kept);
  std::weak_ptr<View> watchKept = kept;
  kept.reset();
  // The view has to last until its own removal is finished, and is freed after that.
  parent2->subviews().front()->removeFromSuperview();  // the superview held the last reference
  EXPECT_TRUE(watchKept.expired());
  EXPECT_TRUE(parent2->subviews().empty());
}

TEST(ViewTree, MoveHooksRunInOrder) {
  std::vector<std::string> log;
  auto parent = std::make_shared<RecordingView>();
  auto child = std::make_shared<RecordingView>();
  parent->name = "parent";
  child->name = "child";
  // One log for both views puts their calls into a single sequence, and the name in front tells
  // whose hook ran.
  parent->log = child->log = &log;
  parent->addSubview(child);
  child->removeFromSuperview();
  // The parent hears of a new child after the child has moved in, but of a removal before the
  // child starts to leave.
  EXPECT_EQ(log, (std::vector<std::string>{"child will move", "child did move", "parent added",
                                           "parent removing", "child will leave", "child did leave"}));
}

TEST(ViewHidden, HiddenAncestorHidesDescendants) {
  ViewTree t;
  EXPECT_FALSE(t.d->isHiddenOrHasHiddenAncestor());
  // Hiding b changes only its own flag. d finds it by looking up through its superviews, and a, on
  // another branch, is not affected.
  t.b->setHidden(true);
  EXPECT_FALSE(t.d->isHidden());
  EXPECT_TRUE(t.d->isHiddenOrHasHiddenAncestor());
  EXPECT_FALSE(t.a->isHiddenOrHasHiddenAncestor());
}

TEST(ViewDisplay, NeedsDisplayMarksAddUpAndClear) {
  View v(Rect(0, 0, 100, 50));
  EXPECT_FALSE(v.needsDisplay());
  v.setNeedsDisplayInRect({10, 10, 5, 5});
  v.setNeedsDisplayInRect({30, 0, 10, 10});
  EXPECT_TRUE(v.needsDisplay());
  // Smallest rectangle around both marks: x from 10 to 40 and y from 0 to 15.
  EXPECT_EQ(v.dirtyRect(), Rect(10, 0, 30, 15));
  // An empty rectangle adds nothing. Joined like any other, it would stretch the area to the
  // corner (0, 0).
  v.setNeedsDisplayInRect({});
  EXPECT_EQ(v.dirtyRect(), Rect(10, 0, 30, 15));
  v.setNeedsDisplay(true);
  EXPECT_EQ(v.dirtyRect(), Rect(0, 0, 100, 50));
  // Clears the collected area as well as the flag.
  v.setNeedsDisplay(false);
  EXPECT_FALSE(v.needsDisplay());
  EXPECT_EQ(v.dirtyRect(), Rect());
}

// Keeps one content view covering it, as an output view does.
struct ContainerView : View {
  using View::View;
  // Not a subview until a test adds it; the container only holds it and sets its frame.
  Ref<View> content = std::make_shared<View>();
  int sizeCalls = 0;
  // Overrides the size hook, so content follows only if setFrame passes size changes through here
  // instead of storing them directly.
  void setFrameSize(Size size) override {
    ++sizeCalls;
    View::setFrameSize(size);
    content->setFrame({{0, 0}, size});
  }
};

TEST(ViewFrame, SetFrameGoesThroughTheSizeHookAndNotifiesOnce) {
  auto view = std::make_shared<ContainerView>(Rect(0, 0, 10, 10));
  view->addSubview(view->content);
  int notices = 0;
  auto token = view->addFrameObserver([&](View& v) {
    ++notices;
    EXPECT_EQ(&v, view.get());
  });

  // Origin and size change together, yet observers hear of it once.
  view->setFrame({5, 5, 40, 30});
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(view->sizeCalls, 1);
  EXPECT_EQ(view->content->frame(), Rect(0, 0, 40, 30));
  EXPECT_EQ(view->bounds(), Rect(0, 0, 40, 30));

  view->setFrame({5, 5, 40, 30});  // no change: no notice, no size call
  EXPECT_EQ(notices, 1);
  EXPECT_EQ(view->sizeCalls, 1);

  view->setFrameOrigin({1, 1});
  EXPECT_EQ(notices, 2);

  // Mutes the notices while the frame still changes; the observer stays registered.
  view->setPostsFrameChangedNotifications(false);
  view->setFrameOrigin({2, 2});
  EXPECT_EQ(notices, 2);
  // Switched on again before the observer is removed, so the silence that follows can only come
  // from the removal.
  view->setPostsFrameChangedNotifications(true);

  view->removeFrameObserver(token);
  view->setFrameOrigin({3, 3});
  EXPECT_EQ(notices, 2);
}

TEST(ViewFrame, AnObserverMayRemoveAnotherDuringANotice) {
  View v(Rect(0, 0, 10, 10));
  int secondCalls = 0;
  std::uint64_t second = 0;
  // Captures second by reference because its token does not exist yet; it is filled in by the next
  // line, before the first notice.
  v.addFrameObserver([&](View& view) { view.removeFrameObserver(second); });
  second = v.addFrameObserver([&](View&) { ++secondCalls; });
  // The first observer removes the second in the middle of this notice, and the second must not be
  // called even in that round. The next change asks to remove the same token again.
  v.setFrameOrigin({1, 1});
  v.setFrameOrigin({2, 2});
  EXPECT_EQ(secondCalls, 0);
}

// A change of the superview's size goes to the flexible parts along each axis, the two margins and
// the length between them, in proportion to their present lengths. Fixed parts keep theirs.
TEST(ViewAutoresizing, MasksShareTheChangeAmongFlexibleParts) {
  struct Case {
    unsigned mask;
    Rect frame;
    Size newSuperSize;
    Rect expected;
  };
  // The width grows by 100 and the three flexible parts are 100 each, so each gets a third of it.
  const double third = 100.0 / 3;
  // Traced for the frame at x = 50 with flexible width and right margin: the parts are 100 and 300
  // - 150 = 150 long, so the width gets 100 * 100 / 250 = 40 and becomes 140. In the last row both
  // flexible parts are 0 long, which leaves no proportion to divide by, so each gets 50.
  const Case cases[] = {
      {pal::ViewNotSizable, {100, 75, 100, 50}, {400, 300}, {100, 75, 100, 50}},
      {pal::ViewMinXMargin, {100, 75, 100, 50}, {400, 300}, {200, 75, 100, 50}},
      {pal::ViewWidthSizable, {100, 75, 100, 50}, {400, 300}, {100, 75, 200, 50}},
      {pal::ViewMaxXMargin, {100, 75, 100, 50}, {400, 300}, {100, 75, 100, 50}},
      {pal::ViewMinXMargin | pal::ViewMaxXMargin, {100, 75, 100, 50}, {400, 300}, {150, 75, 100, 50}},
      {pal::ViewMinXMargin | pal::ViewWidthSizable, {100, 75, 100, 50}, {400, 300}, {150, 75, 150, 50}},
      {pal::ViewWidthSizable | pal::ViewMaxXMargin, {50, 75, 100, 50}, {400, 300}, {50, 75, 140, 50}},
      {1 | 2 | 4, {100, 75, 100, 50}, {400, 300}, {100 + third, 75, 100 + third, 50}},
      {pal::ViewMinYMargin, {100, 75, 100, 50}, {400, 300}, {100, 175, 100, 50}},
      {pal::ViewHeightSizable, {100, 75, 100, 50}, {400, 300}, {100, 75, 100, 150}},
      {pal::ViewMinYMargin | pal::ViewMaxYMargin, {100, 75, 100, 50}, {400, 300}, {100, 125, 100, 50}},
      {45, {100, 75, 100, 50}, {400, 300}, {150, 125, 100, 50}},  // centred stays centred
      {45, {100, 75, 100, 50}, {200, 100}, {50, 25, 100, 50}},
      {pal::ViewWidthSizable | pal::ViewHeightSizable, {0, 0, 300, 200}, {100, 50}, {0, 0, 100, 50}},
      // No flexible length to share in proportion: shared equally.
      {pal::ViewMinXMargin | pal::ViewMaxXMargin, {0, 0, 300, 200}, {400, 200}, {50, 0, 300, 200}},
      {pal::ViewMinXMargin | pal::ViewWidthSizable, {0, 0, 0, 200}, {400, 200}, {50, 0, 50, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("mask " + std::to_string(c.mask) + " " + c.frame.toString());
    auto parent = std::make_shared<View>(Rect(0, 0, 300, 200));
    auto child = std::make_shared<View>(c.frame);
    child->setAutoresizingMask(c.mask);
    // Added while the parent is still 300 by 200, the size the expected values start from; the
    // mask takes effect when the parent is resized next.
    parent->addSubview(child);
    parent->setFrameSize(c.newSuperSize);
    Rect f = child->frame();
    // Thirds are not exact in binary, so the comparison allows for rounding.
    EXPECT_DOUBLE_EQ(f.origin.x, c.expected.origin.x);
    EXPECT_DOUBLE_EQ(f.origin.y, c.expected.origin.y);
    EXPECT_DOUBLE_EQ(f.size.width, c.expected.size.width);
    EXPECT_DOUBLE_EQ(f.size.height, c.expected.size.height);
  }
}

TEST(ViewAutoresizing, ResizingReachesGrandchildrenAndCanBeTurnedOff) {
  auto root = std::make_shared<View>(Rect(0, 0, 300, 200));
  auto child = std::make_shared<View>(Rect(0, 0, 300, 200));
  auto grandchild = std::make_shared<View>(Rect(10, 10, 280, 180));
  child->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  grandchild->setAutoresizingMask(pal::ViewWidthSizable | pal::ViewHeightSizable);
  root->addSubview(child);
  child->addSubview(grandchild);

  // The growth of 100 each way passes through child to grandchild, whose margins of 10 are fixed:
  // 280 + 100 = 380 and 180 + 100 = 280.
  root->setFrameSize({400, 300});
  EXPECT_EQ(child->frame(), Rect(0, 0, 400, 300));
  EXPECT_EQ(grandchild->frame(), Rect(10, 10, 380, 280));

  // Stops the passing on below child only; child itself still follows root.
  child->setAutoresizesSubviews(false);
  root->setFrameSize({500, 300});
  EXPECT_EQ(child->frame(), Rect(0, 0, 500, 300));
  EXPECT_EQ(grandchild->frame(), Rect(10, 10, 380, 280));
}

TEST(ViewAutoresizing, InAFlippedSuperviewTheMinimumYMarginIsTheTopOne) {
  auto parent = std::make_shared<FlippedView>(Rect(0, 0, 300, 200));
  auto pinnedTop = std::make_shared<View>(Rect(0, 20, 100, 50));
  pinnedTop->setAutoresizingMask(pal::ViewMaxYMargin);
  auto pinnedBottom = std::make_shared<View>(Rect(0, 130, 100, 50));
  pinnedBottom->setAutoresizingMask(pal::ViewMinYMargin);
  parent->addSubview(pinnedTop);
  parent->addSubview(pinnedBottom);
  // The height grows by 100, which goes to the space below pinnedTop and to the space above
  // pinnedBottom: 130 + 100 = 230.
  parent->setFrameSize({300, 300});
  EXPECT_EQ(pinnedTop->frame(), Rect(0, 20, 100, 50));
  EXPECT_EQ(pinnedBottom->frame(), Rect(0, 230, 100, 50));
  // The view itself is not flipped, so its point (0, 0) is its bottom left, at 230 + 50 = 280 from
  // the top of the parent and 300 - 280 = 20 from the bottom.
  Point bottomInBase = pinnedBottom->convertPointToView({0, 0}, nullptr);
  EXPECT_DOUBLE_EQ(bottomInBase.y, 20);  // still 20 above the bottom edge
}

}  // namespace
