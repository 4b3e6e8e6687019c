// The player's playlist panel over a scripted player: its layout and toolbar buttons by grid width, the
// window's minimum size while it shows, the dismiss control's click and drag, the clear menu, and adding
// from its toolbar without playing.

#include <gtest/gtest.h>

#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlayerPlaylistViewController.h"
#include "KVPPlatform/GUIs/Playlist/Control/KVPViewControllerPresenting.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistItemView.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistViewContextMenuItemView.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/HeadlessOpenPanelBackend.h"
#include "pal/ui/Window.h"
#include "tests/support/MainQueue.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::drainMainQueue;

// A scene that presents the panel as its child.
class Scene : public pal::ViewController, public KVPViewControllerPresenting {
 public:
  std::vector<pal::Ref<pal::ViewController>> presentedViewControllers() const override { return presented; }
  // Records the request and also takes the controller out of the presented list, so the scene's
  // state afterwards matches a real dismissal.
  void dismissViewController(const pal::Ref<pal::ViewController>& viewController) override {
    dismissed.push_back(viewController);
    std::erase(presented, viewController);
  }
  std::vector<pal::Ref<pal::ViewController>> presented;
  std::vector<pal::Ref<pal::ViewController>> dismissed;
};

// Stands in for the shell's confirmation: it records the playlist and window it was given and
// removes nothing, so the entries survive the call.
class SidePanelClearing : public KVPPlaylistClearing {
 public:
  void removeAllPlayerItemsWithConfirmSheetForWindow(ZNPPlaylist& playlist, pal::Window* window) override {
    calls.emplace_back(&playlist, window);
  }
  // Raw pointers, kept only to compare identity; they own nothing.
  std::vector<std::pair<ZNPPlaylist*, pal::Window*>> calls;
};

// Fixture with one panel made while the playlist is still empty. Entries added later reach it as
// playlist changes, unlike the panel in the last test, which is made after them.
class PlaylistSidePanel : public ::testing::Test {
 protected:
  PlaylistSidePanel() {
    pal::OpenPanel::setBackend(backend);
    panel = KVPPlayerPlaylistViewController::initWithPlayerManager(stack.manager);
  }
  ~PlaylistSidePanel() override { pal::OpenPanel::setBackend(nullptr); }

  std::string media(const std::string& name) {
    return testsupport::writeFile(dir / (name + ".mp4"), "media").string();
  }
  // Names start again at E0 on each call, so a second call without clearing the playlist would add
  // entries with the same titles.
  void addEntries(int count) {
    for (int i = 0; i < count; ++i) {
      stack.manager->playlist()->addPlayerItem(KVPLocalFilePlaylistItem::playerItemWithFileURL(
          pal::URL::fileURLWithPath(media("E" + std::to_string(i)))));
    }
  }
  // Drives an appearance by hand. The view goes into the window first, because viewDidAppear
  // changes the minimum size of the window it finds there. A later call moves the same panel into
  // a new window.
  void show(pal::Size size) {
    window = pal::Window::make(size);
    window->setContentView(panel->view());
    panel->viewWillAppear();
    panel->viewDidAppear();
  }
  pal::Rect grid() const { return panel->listViewController()->view()->frame(); }
  // In the order add, loop, previous, next, matching the button lists in the tests.
  std::vector<bool> shownButtons() const {
    const auto& bar = panel->toolBarController();
    return {!bar->addButton()->isHidden(), !bar->loopButton()->isHidden(),
            !bar->leftScrollButton()->isHidden(), !bar->rightScrollButton()->isHidden()};
  }
  std::string order() const {
    std::string names;
    for (const auto& item : stack.manager->playlist()->allItems()) {
      names += item->title() + " ";
    }
    return names;
  }
  // Sends a press and a release at the same point. With drag set, one dragged event 20 points
  // right and 5 up comes between them, so that event alone tells the two gestures apart.
  void click(pal::Point point, bool drag) {
    window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseDown, point, 0, 1));
    if (drag) {
      window->sendEvent(
          pal::Event::mouseEvent(pal::EventType::LeftMouseDragged, {point.x + 20, point.y + 5}, 0, 1.1));
    }
    window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseUp, point, 0, 1.2));
  }

  testsupport::TempDir dir;
  platformtest::ScriptedStack stack;
  std::shared_ptr<pal::HeadlessOpenPanelBackend> backend = std::make_shared<pal::HeadlessOpenPanelBackend>();
  pal::Ref<KVPPlayerPlaylistViewController> panel;
  pal::Ref<pal::Window> window;
};

// The grid has a 30-point margin on both sides. If the container is more than 60 points wider than
// the grid, the grid keeps its own width; otherwise it gets the container's width less 60, as in
// 980 - 60 = 920. At 534 that also gives 474, so there only the page buttons tell the two cases
// apart.
TEST_F(PlaylistSidePanel, TheGridKeepsItsWidthWhileItFitsAndThePageButtonsShowOnlyWhenItDoesNot) {
  struct Case {
    int entries;  // 3 entries: a grid 474 wide; 10: 1594
    double containerWidth;
    double gridWidth;
    std::vector<bool> buttons;  // add, loop, previous, next
  } cases[] = {
      {3, 980, 474, {true, true, false, false}},
      {10, 980, 920, {true, true, true, true}},
      // Exactly 60 points wider than the grid is not wide enough.
      {3, 534, 474, {true, true, true, true}},
      {3, 535, 474, {true, true, false, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.containerWidth);
    // The playlist and the panel are shared by the rows, so the last row's entries must go before
    // the next are counted.
    stack.manager->playlist()->removeAllPlayerItems();
    addEntries(c.entries);
    show({c.containerWidth, 400});
    const auto container = panel->containerView();
    ASSERT_DOUBLE_EQ(container->frame().size.width, c.containerWidth);
    EXPECT_DOUBLE_EQ(grid().origin.x, 30);
    EXPECT_DOUBLE_EQ(grid().origin.y, 7);
    EXPECT_DOUBLE_EQ(grid().size.width, c.gridWidth);
    EXPECT_EQ(shownButtons(), c.buttons);
    const pal::Rect bar = panel->toolBarController()->view()->frame();
    EXPECT_DOUBLE_EQ(bar.maxX(), c.containerWidth - 30);
    EXPECT_DOUBLE_EQ(bar.maxY(), container->frame().size.height - 8);
    const int shown = int(std::count(c.buttons.begin(), c.buttons.end(), true));
    // n buttons with n - 1 gaps of 15: two shown give 2 * size + 15, four give 4 * size + 45.
    EXPECT_DOUBLE_EQ(bar.size.width,
                     shown * KVPPlaylistViewToolBarController::kButtonSize + (shown - 1) * 15);
  }
}

TEST_F(PlaylistSidePanel, ResizingTheContainerLaysThePanelOutAgain) {
  addEntries(10);
  // 1800 exceeds 1594 + 60 = 1654, so the grid starts at its full width. After the resize to 900
  // it gets 900 - 60 = 840.
  show({1800, 400});
  EXPECT_DOUBLE_EQ(grid().size.width, 1594);
  // No appearance method is called after this, so the new layout has to follow from the size
  // change itself.
  window->setContentSize({900, 400});
  EXPECT_DOUBLE_EQ(grid().size.width, 840);
  EXPECT_EQ(shownButtons(), (std::vector<bool>{true, true, true, true}));
}

TEST_F(PlaylistSidePanel, TheWindowMinimumIsRaisedWhileThePanelShowsAndRestoredAfter) {
  addEntries(1);
  window = pal::Window::make({800, 500});
  // Set before viewDidAppear, which has to remember this value to restore it. This is why the test
  // doesn't use show().
  window->setMinSize({250, 140});
  window->setContentView(panel->view());
  panel->viewDidAppear();
  EXPECT_EQ(window->minSize().width, 550);
  EXPECT_EQ(window->minSize().height, 322);
  panel->viewWillDisappear();
  EXPECT_EQ(window->minSize().width, 250);
  EXPECT_EQ(window->minSize().height, 140);
  // A second disappearance without an appearance leaves the window alone.
  window->setMinSize({600, 400});
  // The remembered minimum was used up by the first disappearance. If it were applied again, the
  // width would fall back to 250 instead of staying 600.
  panel->viewWillDisappear();
  EXPECT_EQ(window->minSize().width, 600);
}

TEST_F(PlaylistSidePanel, AClickOnTheDismissAreaClosesThePanelAndADragDoesNot) {
  addEntries(1);
  auto scene = std::make_shared<Scene>();
  // Being the parent is not enough for a dismissal: the scene must also list the panel among its
  // presented controllers, which happens only further down.
  scene->addChildViewController(panel);
  show({980, 552});
  const pal::Rect area = panel->dismissButton()->frame();
  const pal::Point inside{area.midX(), area.midY()};

  click(inside, /*drag=*/true);
  EXPECT_TRUE(scene->dismissed.empty()) << "a drag moves the window";
  EXPECT_TRUE(panel->dismissButton()->mouseDownCanMoveWindow());

  click(inside, /*drag=*/false);
  EXPECT_TRUE(scene->dismissed.empty()) << "not presented: nothing to dismiss";

  // With the panel now listed, the same click that did nothing before reaches
  // dismissViewController once.
  scene->presented.push_back(panel);
  click(inside, /*drag=*/false);
  ASSERT_EQ(scene->dismissed.size(), 1u);
  EXPECT_EQ(scene->dismissed[0], panel);
}

TEST_F(PlaylistSidePanel, TheBackgroundMenuOffersClearAndAsksTheShellToConfirm) {
  addEntries(2);
  auto clearing = std::make_shared<SidePanelClearing>();
  panel->setPlaylistClearing(clearing);
  show({980, 552});
  const auto& menu = panel->backgroundView()->menu();
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->items().size(), 1u);
  const auto item = menu->items()[0];

  // Called by hand in place of opening the menu; the title and the custom row are checked after
  // it.
  panel->menuWillOpen(*menu);
  EXPECT_EQ(item->title(), pal::Bundle::mainBundle()->localizedString("clear", "", ""));
  auto row = std::dynamic_pointer_cast<KVPPlaylistViewContextMenuItemView>(KVPMenuAdditions::view(*item));
  ASSERT_TRUE(row);
  EXPECT_TRUE(panel->validateMenuItem(item));

  // Items of other menus keep their own state and get no row.
  auto other = pal::Menu::make();
  auto foreign = pal::MenuItem::make("other");
  other->addItem(foreign);
  // Disabled on purpose: validation has to hand back the item's own state, so a blanket true would
  // fail here.
  foreign->setEnabled(false);
  EXPECT_FALSE(panel->validateMenuItem(foreign));
  EXPECT_FALSE(KVPMenuAdditions::view(*foreign));

  // Runs the action directly and does not drain the main queue, so a deferred call to the
  // confirmer would not be counted.
  item->action()(*item);
  ASSERT_EQ(clearing->calls.size(), 1u) << "at once, not on a later turn";
  EXPECT_EQ(clearing->calls[0].first, stack.manager->playlist().get());
  EXPECT_EQ(clearing->calls[0].second, window.get());
}

TEST_F(PlaylistSidePanel, TheToolbarAddsFilesAtTheEndWithoutPlayingAndACancelChangesNothing) {
  addEntries(1);
  show({980, 552});
  const std::string b = media("B");
  const auto& bar = panel->toolBarController();

  bar->addButton()->sendAction();
  ASSERT_TRUE(backend->respond(pal::ModalResponse::Cancel));
  // Lets work queued on the main queue run before the playlist is read.
  drainMainQueue();
  EXPECT_EQ(order(), "E0 ");
  EXPECT_TRUE(bar->openPanel()) << "a cancelled panel stays until the next add";

  bar->addButton()->sendAction();
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {pal::URL::fileURLWithPath(b)}));
  drainMainQueue();
  EXPECT_EQ(order(), "E0 B ");
  // Unlike a cancel, a completed choice releases the panel.
  EXPECT_FALSE(bar->openPanel());
  EXPECT_FALSE(stack.controller->currentPlayerItem());
  EXPECT_TRUE(stack.player->actions().empty());
  // The grid followed and the panel stays.
  EXPECT_EQ(panel->listViewController()->matrixView()->numberOfItems(), 2u);
  EXPECT_EQ(panel->view()->window(), window.get());
}

TEST_F(PlaylistSidePanel, ReleasingThePanelStopsFollowingThePlaylist) {
  addEntries(1);
  const auto playlist = stack.manager->playlist();
  // The fixture's own panel may already be counted here, so the test compares with this number and
  // not with zero.
  const std::size_t before = playlist->allDelegates().size();
  auto other = KVPPlayerPlaylistViewController::initWithPlayerManager(stack.manager);
  EXPECT_EQ(playlist->allDelegates().size(), before + 1);
  // Drops the test's only reference. The count falls back only if this destroys the panel and ends
  // its registration, so a reference cycle through the playlist would show up here.
  other.reset();
  EXPECT_EQ(playlist->allDelegates().size(), before);
}

}  // namespace

namespace {

// A panel made while the playlist already holds entries shows their cells when it first slides in over the
// scene, as the player scene presents it: framed below the scene, added, then moved up to cover it.
TEST_F(PlaylistSidePanel, APanelMadeForAPlaylistWithEntriesShowsTheirCellsTheFirstTimeItSlidesIn) {
  addEntries(2);
  // The two entries are already in the playlist, so no later change announces them: this panel has
  // to pick them up by itself.
  auto late = KVPPlayerPlaylistViewController::initWithPlayerManager(stack.manager);
  auto sceneWindow = pal::Window::make({900, 500});
  const auto& scene = sceneWindow->contentView();
  const auto& view = late->view();
  // One full scene height below the visible area, so no part of the view shows until the frame is
  // moved.
  view->setFrame({0, -500, 900, 500});
  late->viewWillAppear();
  scene->addSubview(view);
  // The slide itself. The view was added while out of sight, so the cells have to become visible
  // through this frame change.
  view->setFrame(scene->bounds());
  late->viewDidAppear();
  sceneWindow->display();
  const auto matrix = late->listViewController()->matrixView();
  ASSERT_TRUE(matrix);
  std::size_t cells = 0;
  for (const auto& subview : matrix->subviews()) {
    // Counts only item views, since the matrix may hold subviews of other kinds.
    cells += dynamic_cast<KVPPlaylistItemView*>(subview.get()) != nullptr ? 1 : 0;
  }
  EXPECT_EQ(cells, 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    const auto cell = matrix->cellViewAtIndex(i, false);
    ASSERT_TRUE(cell) << i;
    // A cell can exist and still be clipped away entirely, so its visible part is checked as well.
    EXPECT_FALSE(cell->visibleRect().isEmpty()) << i;
  }
}

}  // namespace
