// View controllers: lazy view loading, child containment and sliding transitions on the manual clock.

#include <gtest/gtest.h>

#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Exception.h"
#include "pal/ui/ViewController.h"

namespace {

using namespace std::chrono_literals;
using pal::Rect;

// Writes its hooks into log in the order they run. loadView is counted in loads instead, so after
// a first access the log starts at didLoad; tests clear it when only later calls matter.
struct Recording : pal::ViewController {
  std::vector<std::string> log;
  int loads = 0;
  void loadView() override {
    ++loads;
    // An overriding loadView hands its view over through setView, and view() then returns that
    // one.
    setView(std::make_shared<pal::View>(Rect(0, 0, 100, 50)));
  }
  void viewDidLoad() override { log.push_back("didLoad"); }
  void viewWillAppear() override { log.push_back("willAppear"); }
  void viewDidAppear() override { log.push_back("didAppear"); }
  void viewWillDisappear() override { log.push_back("willDisappear"); }
  void viewDidDisappear() override { log.push_back("didDisappear"); }
};

TEST(ViewController, ViewLoadsOnceOnFirstAccess) {
  auto vc = std::make_shared<Recording>();
  EXPECT_FALSE(vc->isViewLoaded());
  const auto& view = vc->view();
  EXPECT_EQ(view->frame(), Rect(0, 0, 100, 50));
  // Asking again gives the same object: a second load would raise loads to 2 and add another
  // didLoad.
  EXPECT_EQ(vc->view(), view);
  EXPECT_EQ(vc->loads, 1);
  EXPECT_EQ(vc->log, (std::vector<std::string>{"didLoad"}));

  // A controller that does not override loadView still ends up with a view.
  pal::ViewController plain;
  EXPECT_NE(plain.view(), nullptr);
}

TEST(ViewController, ChildrenMoveBetweenParents) {
  auto a = std::make_shared<pal::ViewController>();
  auto b = std::make_shared<pal::ViewController>();
  auto child = std::make_shared<pal::ViewController>();
  auto other = std::make_shared<pal::ViewController>();
  a->addChildViewController(child);
  // Index 0 puts other ahead of child although it was added later.
  a->insertChildViewController(other, 0);
  EXPECT_EQ(a->childViewControllers(), (std::vector<pal::Ref<pal::ViewController>>{other, child}));
  EXPECT_EQ(child->parentViewController(), a.get());

  b->addChildViewController(child);  // leaves a first
  EXPECT_EQ(a->childViewControllers(), (std::vector<pal::Ref<pal::ViewController>>{other}));
  EXPECT_EQ(child->parentViewController(), b.get());
  child->removeFromParentViewController();
  EXPECT_EQ(child->parentViewController(), nullptr);
  EXPECT_TRUE(b->childViewControllers().empty());
  child->removeFromParentViewController();  // no parent: nothing

  // The controller itself, null, and an index past the end (a holds one child here, so 5 is out of
  // range) are refused with an exception.
  EXPECT_THROW(a->addChildViewController(a), pal::InvalidArgumentException);
  EXPECT_THROW(a->addChildViewController(nullptr), pal::InvalidArgumentException);
  EXPECT_THROW(a->removeChildViewControllerAtIndex(5), pal::InvalidArgumentException);
  {
    // Takes other over from a, then dies at the end of the block. The child does not own its
    // parent, so its pointer has to be cleared then or it would dangle.
    auto parent = std::make_shared<pal::ViewController>();
    parent->addChildViewController(other);
  }
  EXPECT_EQ(other->parentViewController(), nullptr);  // the parent went away
}

// Puts the view of from into container's view, 300 wide, and leaves the view of to outside. parent
// is never told of container, so the place for the new view can only come from the superview of
// the old one.
class ViewControllerTransitionTest : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    container->view()->setFrame(Rect(0, 0, 300, 200));
    parent->addChildViewController(from);
    parent->addChildViewController(to);
    from->view()->setFrame(Rect(0, 0, 300, 200));
    container->view()->addSubview(from->view());
    from->log.clear();
    // Loads the view now, so that didLoad falls before the clear and the log of a transition holds
    // appearance calls alone.
    to->view();
    to->log.clear();
  }
  pal::ManualClock clock;
  // Stands after clock, which it is built from, and before the controllers: they are created under
  // the manual clock and destroyed before the scope ends.
  pal::Clock::Scope scope{clock};
  pal::Ref<pal::ViewController> parent = std::make_shared<pal::ViewController>();
  pal::Ref<pal::ViewController> container = std::make_shared<pal::ViewController>();
  pal::Ref<Recording> from = std::make_shared<Recording>();
  pal::Ref<Recording> to = std::make_shared<Recording>();
};

TEST_P(ViewControllerTransitionTest, SlidesTheNewViewInAndRemovesTheOldAtTheEnd) {
  const unsigned options = GetParam();
  // Sliding left, the new view starts at 300 * 1 = 300; sliding right, at -300; without a slide,
  // at 0, already in place.
  const double sign = options == pal::ViewControllerTransitionSlideLeft    ? 1
                      : options == pal::ViewControllerTransitionSlideRight ? -1
                                                                           : 0;
  int completions = 0;
  parent->transitionFromViewController(from, to, options, [&] { ++completions; });
  EXPECT_EQ(to->view()->superview(), container->view().get());
  EXPECT_EQ(to->view()->frame().origin.x, 300 * sign);  // starts off to the side it comes from
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(to->log, (std::vector<std::string>{"willAppear"}));

  // Multiplying by sign lets the same checks serve both directions. Sliding right, a new view at x
  // = -150 gives 150, between 0 and 300, while an old one at 150 gives -150, below 0.
  if (sign != 0) {
    clock.advance(125ms);
    EXPECT_GT(to->view()->frame().origin.x * sign, 0);
    EXPECT_LT(to->view()->frame().origin.x * sign, 300);
    EXPECT_LT(from->view()->frame().origin.x * sign, 0);
    EXPECT_EQ(completions, 0);
  }
  // Goes past the end of the slide, then empties the run loop, so that work queued there is done
  // before the results are checked.
  clock.advance(1s);
  while (pal::RunLoop::current().runOnce()) {
  }
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(to->view()->frame(), Rect(0, 0, 300, 200));
  EXPECT_EQ(from->view()->superview(), nullptr);
  EXPECT_EQ(to->log, (std::vector<std::string>{"willAppear", "didAppear"}));
  EXPECT_EQ(from->log, (std::vector<std::string>{"willDisappear", "didDisappear"}));
  EXPECT_EQ(parent->childViewControllers().size(), 2u);  // containment is the caller's business
}

INSTANTIATE_TEST_SUITE_P(Options,
                         ViewControllerTransitionTest,
                         ::testing::Values(pal::ViewControllerTransitionSlideLeft,
                                           pal::ViewControllerTransitionSlideRight,
                                           pal::ViewControllerTransitionNone));

// Uses the fixture without a parameter, so GetParam must not be called here.
TEST_F(ViewControllerTransitionTest, BothControllersMustBeChildren) {
  auto stranger = std::make_shared<Recording>();
  EXPECT_THROW(
      parent->transitionFromViewController(from, stranger, pal::ViewControllerTransitionSlideLeft, {}),
      pal::InvalidArgumentException);
  // A refused transition leaves the old view where it was.
  EXPECT_EQ(from->view()->superview(), container->view().get());
}

}  // namespace
