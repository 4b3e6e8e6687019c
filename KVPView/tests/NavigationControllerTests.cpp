// The navigation controller, its bar and items: pushes and pops with the bar's titles and back button,
// checked once the transitions have finished on the manual clock.

#include <gtest/gtest.h>

#include <thread>

#include "KVPView/Navigation/MZRNavigationController.h"
#include "KVPView/Navigation/ViewControllerMZRNavigation.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"

namespace {

using namespace std::chrono_literals;
using pal::Point;
using pal::Rect;

// Drives a navigation controller, and in the last tests a bar on its own, through pushes and pops
// and checks the child controllers, the bar's items, title layers and back button. The two
// recorders log delegate calls as text, so a test can compare which calls came and in what order.
// Animated changes take effect in two steps: some state changes at once, the rest when settle()
// has advanced the manual clock and drained the main queue. Unanimated changes are checked without
// settling.
struct BarRecorder : MZRNavigationBarDelegate {
  std::vector<std::string> log;
  bool allowPop = true;
  bool shouldPushItem(MZRNavigationBar&, MZRNavigationItem& item) override {
    log.push_back("shouldPush:" + item.title().value_or(""));
    return true;
  }
  void didPushItem(MZRNavigationBar&, MZRNavigationItem& item) override {
    log.push_back("didPush:" + item.title().value_or(""));
  }
  // The question is logged before the answer is given, so a refused pop still leaves a shouldPop
  // entry but no didPop.
  bool shouldPopItem(MZRNavigationBar&, MZRNavigationItem& item) override {
    log.push_back("shouldPop:" + item.title().value_or(""));
    return allowPop;
  }
  void didPopItem(MZRNavigationBar&, MZRNavigationItem& item) override {
    log.push_back("didPop:" + item.title().value_or(""));
  }
};

struct ShowRecorder : MZRNavigationControllerDelegate {
  std::vector<std::string> log;
  // The suffix records the animated flag, so a test also notices if will and did disagree about
  // it.
  void willShowViewController(MZRNavigationController&, pal::ViewController& vc, bool animated) override {
    log.push_back("will:" + vc.title() + (animated ? ":animated" : ""));
  }
  void didShowViewController(MZRNavigationController&, pal::ViewController& vc, bool animated) override {
    log.push_back("did:" + vc.title() + (animated ? ":animated" : ""));
  }
};

// The title is set before anything can ask for the controller's navigation item, because the item
// keeps the title it was made with.
pal::Ref<pal::ViewController> page(const std::string& title) {
  auto vc = std::make_shared<pal::ViewController>();
  vc->setTitle(title);
  return vc;
}

class NavigationControllerTest : public ::testing::Test {
 protected:
  // Lets every transition and title animation end and the main queue run what they scheduled.
  void settle() {
    clock.advance(2s);
    // Work run here may queue more work, so the loop goes on until a turn reports that nothing was
    // left to run.
    while (pal::RunLoop::current().runOnce()) {
    }
  }

  pal::ManualClock clock;
  // Installed before the controller below is built, so that its animations use the manual clock
  // from the start.
  pal::Clock::Scope scope{clock};
  // Has to stay above nav, whose initializer uses it; members are initialized in the order they
  // are declared.
  pal::Ref<pal::ViewController> root = page("Root");
  pal::Ref<MZRNavigationController> nav = MZRNavigationController::makeWithRootViewController(root);
};

TEST_F(NavigationControllerTest, RootIsShownAtOnceWithCentredTitleAndHiddenBackButton) {
  const auto& view = nav->view();
  const auto& bar = nav->navigationBar();
  EXPECT_EQ(bar->frame(), Rect(0, 440, 320, 40));  // unflipped: along the top
  // The container takes what the bar leaves of the view's height: 480 - 40 = 440.
  EXPECT_EQ(nav->containerViewController()->view()->frame(), Rect(0, 0, 320, 440));
  ASSERT_EQ(bar->items().size(), 1u);
  EXPECT_EQ(bar->items()[0], MZRNavigation::navigationItem(*root));
  EXPECT_TRUE(bar->backButton()->isHidden());
  // The 14-point button is centred in the 40-point bar: (40 - 14) / 2 = 13.
  EXPECT_EQ(bar->backButton()->frame(), Rect(20, 13, 14, 14));
  const auto& title = MZRNavigation::navigationItem(*root)->titleLayer();
  EXPECT_EQ(title->superlayer(), bar->navigationBarContainerView()->layer().get());
  // A layer's position is its centre here, so a centred title sits at half of 320 and half of 40.
  EXPECT_EQ(title->position(), (Point{160, 20}));
  EXPECT_EQ(title->opacity(), 1);
  EXPECT_EQ(root->view()->superview(), nav->containerViewController()->view().get());
  EXPECT_EQ(root->view()->frame(), Rect(0, 0, 320, 440));
  EXPECT_EQ(MZRNavigation::navigationController(*root), nav.get());
  ASSERT_EQ(view->subviews().size(), 2u);  // the bar, then the container added after it
  EXPECT_EQ(view->subviews()[0], bar);
  EXPECT_EQ(view->subviews()[1], nav->containerViewController()->view());
}

TEST_F(NavigationControllerTest, AnimatedPushSlidesTitlesAndReportsAfterTheAnimation) {
  // Called for its effect, not its result: the view is loaded and the root page shown before the
  // recorders are attached, so their logs start with the push.
  nav->view();
  auto barDelegate = std::make_shared<BarRecorder>();
  nav->navigationBar()->setDelegate(barDelegate);
  auto shows = std::make_shared<ShowRecorder>();
  nav->setDelegate(shows);
  auto second = page("Audio");

  nav->pushViewController(second, true);
  const auto& bar = nav->navigationBar();
  // Items, child controllers and the back button change as soon as the push is accepted; the did
  // callbacks wait for the transition to end.
  EXPECT_EQ(bar->items().size(), 2u);
  EXPECT_FALSE(bar->backButton()->isHidden());
  EXPECT_EQ(barDelegate->log, (std::vector<std::string>{"shouldPush:Audio"}));  // didPush waits for the end
  EXPECT_EQ(shows->log, (std::vector<std::string>{"will:Audio:animated"}));
  EXPECT_EQ(nav->containerViewController()->childViewControllers().size(), 2u);

  settle();
  EXPECT_EQ(barDelegate->log, (std::vector<std::string>{"shouldPush:Audio", "didPush:Audio"}));
  EXPECT_EQ(shows->log, (std::vector<std::string>{"will:Audio:animated", "did:Audio:animated"}));
  const auto& newTitle = MZRNavigation::navigationItem(*second)->titleLayer();
  const auto& oldTitle = MZRNavigation::navigationItem(*root)->titleLayer();
  EXPECT_EQ(newTitle->position(), (Point{160, 20}));
  EXPECT_EQ(newTitle->opacity(), 1);
  // The back button ends at 20 + 14 = 34. Half the title's width is added because position is the
  // centre: a title 40 wide would be parked at 54.
  EXPECT_DOUBLE_EQ(oldTitle->position().x, 34 + oldTitle->bounds().size.width / 2);  // parked at the button
  EXPECT_EQ(oldTitle->opacity(), 0);
  const auto& containerView = nav->containerViewController()->view();
  EXPECT_EQ(second->view()->superview(), containerView.get());
  EXPECT_EQ(second->view()->frame(), containerView->bounds());
  // The covered page's view leaves the hierarchy, although its controller stays on the stack for
  // the way back.
  EXPECT_EQ(root->view()->superview(), nullptr);
  EXPECT_EQ(MZRNavigation::navigationController(*second), nav.get());
}

TEST_F(NavigationControllerTest, BackButtonPopsOneLevelAndRemovesThePageAfterTheTransition) {
  nav->view();
  auto second = page("Audio");
  nav->pushViewController(second, true);
  settle();
  // Attached after the push has settled, so the log holds the calls of the pop alone.
  auto barDelegate = std::make_shared<BarRecorder>();
  nav->navigationBar()->setDelegate(barDelegate);

  EXPECT_TRUE(nav->navigationBar()->backButton()->sendAction());
  EXPECT_EQ(nav->containerViewController()->childViewControllers().size(), 2u);  // until the end
  // The button follows the item stack, which is already down to one, and does not wait for the
  // transition as the child controllers do.
  EXPECT_TRUE(nav->navigationBar()->backButton()->isHidden());
  settle();
  EXPECT_EQ(nav->containerViewController()->childViewControllers(),
            (std::vector<pal::Ref<pal::ViewController>>{root}));
  EXPECT_EQ(second->parentViewController(), nullptr);
  EXPECT_EQ(barDelegate->log, (std::vector<std::string>{"shouldPop:Audio", "didPop:Audio"}));
  // A popped item gives up its place in the bar, but the item and its layer live on with the page.
  EXPECT_EQ(MZRNavigation::navigationItem(*second)->titleLayer()->superlayer(), nullptr);
  const auto& rootTitle = MZRNavigation::navigationItem(*root)->titleLayer();
  EXPECT_EQ(rootTitle->position(), (Point{160, 20}));
  EXPECT_EQ(rootTitle->opacity(), 1);
  EXPECT_EQ(root->view()->superview(), nav->containerViewController()->view().get());
  EXPECT_EQ(root->view()->frame(), nav->containerViewController()->view()->bounds());
  EXPECT_EQ(second->view()->superview(), nullptr);

  // The page can be pushed again; its item and title layer are reused.
  auto item = MZRNavigation::navigationItem(*second);
  // No settle() follows, so an unanimated push has to leave the title in its final place by the
  // time it returns.
  nav->pushViewController(second, false);
  EXPECT_EQ(nav->navigationBar()->items().back(), item);
  EXPECT_EQ(item->titleLayer()->superlayer(),
            nav->navigationBar()->navigationBarContainerView()->layer().get());
  EXPECT_EQ(item->titleLayer()->position(), (Point{160, 20}));
}

TEST_F(NavigationControllerTest, RefusedPopChangesNothing) {
  nav->view();
  auto second = page("Audio");
  nav->pushViewController(second, false);
  auto barDelegate = std::make_shared<BarRecorder>();
  barDelegate->allowPop = false;
  nav->navigationBar()->setDelegate(barDelegate);

  // The refusal is tried both ways, through the button and by calling the controller, and each has
  // to leave pages, items and button as they were.
  nav->navigationBar()->backButton()->sendAction();
  settle();
  EXPECT_EQ(nav->popViewControllerAnimated(false), nullptr);
  EXPECT_EQ(nav->containerViewController()->childViewControllers().size(), 2u);
  EXPECT_EQ(nav->navigationBar()->items().size(), 2u);
  EXPECT_FALSE(nav->navigationBar()->backButton()->isHidden());
  EXPECT_EQ(second->view()->superview(), nav->containerViewController()->view().get());
}

TEST_F(NavigationControllerTest, PushesAndPopsThatDoNothing) {
  nav->view();
  // The root page cannot be popped, so null comes back and nothing changes.
  EXPECT_EQ(nav->popViewControllerAnimated(true), nullptr);  // depth 1
  auto second = page("Audio");
  auto third = page("Track");
  nav->pushViewController(second, false);
  // The repeated push is ignored even though it asks for an animation; the item count stays at 2.
  nav->pushViewController(second, true);  // already on the stack
  EXPECT_EQ(nav->navigationBar()->items().size(), 2u);
  EXPECT_FALSE(nav->popToViewController(page("Elsewhere"), false));
  nav->pushViewController(third, false);
  // The stack is three deep, so reaching the root would take two steps. The call returns false and
  // leaves all three pages in place.
  EXPECT_FALSE(nav->popToRootViewControllerAnimated(false));  // more than one level is not popped
  EXPECT_EQ(nav->containerViewController()->childViewControllers().size(), 3u);

  // From depth 3 the second page is one level down, which is allowed. The returned list holds the
  // page that was removed, not the one now on top.
  const auto popped = nav->popToViewController(second, false);
  ASSERT_TRUE(popped);
  EXPECT_EQ(*popped, (std::vector<pal::Ref<pal::ViewController>>{third}));
  EXPECT_EQ(nav->navigationBar()->items().size(), 2u);
}

TEST_F(NavigationControllerTest, NavigationItemKeepsTheTitleItWasFirstMadeWith) {
  auto vc = page("Before");
  // The first call creates the item and copies the title; later calls return the same object, so
  // the new title does not reach it or its layer.
  auto item = MZRNavigation::navigationItem(*vc);
  vc->setTitle("After");
  EXPECT_EQ(MZRNavigation::navigationItem(*vc), item);
  EXPECT_EQ(item->title(), "Before");
  nav->view();
  nav->pushViewController(vc, false);
  EXPECT_EQ(item->titleLayer()->attributedString()->string(), "Before");
}

TEST_F(NavigationControllerTest, ItemsReadFromAnotherThreadWithoutTheMainThreadTurning) {
  nav->view();
  nav->pushViewController(page("Audio"), false);
  const auto onMain = nav->navigationBar()->items();
  std::vector<pal::Ref<MZRNavigationItem>> fromWorker;
  // The main thread blocks in join() without running its loop: a read that hopped to the main queue
  // would never return.
  std::thread worker([&] { fromWorker = nav->navigationBar()->items(); });
  // The join also orders the worker's write to fromWorker before the reads below, so no lock is
  // needed.
  worker.join();
  EXPECT_EQ(fromWorker, onMain);
  EXPECT_EQ(fromWorker.size(), 2u);
}

TEST_F(NavigationControllerTest, RightBarViewShowsWhileItsItemIsOnTop) {
  nav->view();
  auto second = page("Audio");
  auto right = std::make_shared<pal::View>(Rect(0, 0, 30, 10));
  // The item is created by this call, before the push, and the push then uses the same one with
  // its right view already set.
  MZRNavigation::navigationItem(*second)->setRightBarView(right);
  nav->pushViewController(second, false);
  EXPECT_EQ(right->superview(), nav->navigationBar()->navigationBarContainerView().get());
  // The view keeps its size, sits 20 points from the right edge, 320 - 20 - 30 = 270, and is
  // centred vertically, (40 - 10) / 2 = 15.
  EXPECT_EQ(right->frame(), Rect(270, 15, 30, 10));
  nav->popViewControllerAnimated(false);
  EXPECT_EQ(right->superview(), nullptr);
}

}  // namespace

namespace {

// Uses a bar without controller or delegate. The second push comes before the pop has finished, so
// when the old pop animation ends it must not remove the title layer that is in use again.
TEST_F(NavigationControllerTest, ItemPushedAgainDuringItsPopAnimationKeepsItsTitle) {
  auto holder = std::make_shared<MZRNavigationBar>();
  auto first = std::make_shared<MZRNavigationItem>("First");
  auto second = std::make_shared<MZRNavigationItem>("Second");
  holder->pushNavigationItem(first, false);
  holder->pushNavigationItem(second, false);
  ASSERT_TRUE(holder->popNavigationItemAnimated(true));
  clock.advance(100ms);  // mid-animation
  holder->pushNavigationItem(second, true);
  settle();
  EXPECT_EQ(holder->items().back(), second);
  EXPECT_EQ(second->titleLayer()->superlayer(), holder->navigationBarContainerView()->layer().get());
  EXPECT_EQ(second->titleLayer()->position(), (Point{160, 20}));
  EXPECT_EQ(second->titleLayer()->opacity(), 1);

  // A pop that runs to its end still takes the title away.
  ASSERT_TRUE(holder->popNavigationItemAnimated(true));
  settle();
  EXPECT_EQ(second->titleLayer()->superlayer(), nullptr);
}

}  // namespace

namespace {

TEST_F(NavigationControllerTest, FinishedTitleAnimationsDoNotKeepPoppedItemsAlive) {
  auto bar = std::make_shared<MZRNavigationBar>();
  // Gives the stack a bottom item, so that the second one can be popped.
  bar->pushNavigationItem(std::make_shared<MZRNavigationItem>("First"), false);
  auto second = std::make_shared<MZRNavigationItem>("Second");
  pal::Weak<MZRNavigationItem> watched = second;
  // Animated on purpose, since it is the animation's completion that could hold on to the item;
  // settle() lets it run and be released.
  bar->pushNavigationItem(second, true);
  settle();
  ASSERT_TRUE(bar->popNavigationItemAnimated(false));
  // Gives up the test's own reference. If the weak pointer has expired, neither the bar nor a
  // finished animation still owns the item.
  second.reset();
  EXPECT_TRUE(watched.expired());
}

}  // namespace
