// The playlist toolbar: the play-mode cycle and the loop button's look, the play-mode observation while
// the toolbar shows, button sizing by mask, paging the grid's scroll view, and the open panel's sheet
// ending when the toolbar goes.

#include <gtest/gtest.h>

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/Playlist/ToolBar/KVPPlaylistViewToolBarController.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/HeadlessOpenPanelBackend.h"
#include "pal/ui/Window.h"

namespace {

// Fixture for a toolbar that pages a scroll view 500 wide over a document 1594 wide, so offsets
// run from 0 to 1594 - 500 = 1094. Tests call the appearance methods by hand where they matter.
class PlaylistToolbar : public ::testing::Test {
 protected:
  // The backend member is already built when this body runs, because default member initialisers
  // come first. It is installed before the toolbar exists, so a panel opened in a test reaches it.
  PlaylistToolbar() {
    pal::OpenPanel::setBackend(backend);
    scroll->setDocumentView(std::make_shared<pal::View>(pal::Rect{0, 0, 1594, 165}));
    bar = KVPPlaylistViewToolBarController::initWithPlaylist(stack.manager, scroll);
    // The returned view is dropped: the call is made for its effect, so that the tests can use the
    // buttons without showing the toolbar.
    bar->view();
  }
  // The backend is set through a static call and outlives the fixture unless cleared, so the next
  // test would otherwise inherit this one's recorded requests.
  ~PlaylistToolbar() override { pal::OpenPanel::setBackend(nullptr); }

  std::optional<std::string> loopReportName() const {
    return MZRDataReportResponder::dataReportActionName(bar->loopButton());
  }
  // The left edge of the visible part in document coordinates, which is the paging offset.
  double scrolled() const { return scroll->documentVisibleRect().origin.x; }
  // Enabled states in the order left, right.
  std::pair<bool, bool> pageButtons() const {
    return {bar->leftScrollButton()->isEnabled(), bar->rightScrollButton()->isEnabled()};
  }

  platformtest::ScriptedStack stack;
  std::shared_ptr<pal::HeadlessOpenPanelBackend> backend = std::make_shared<pal::HeadlessOpenPanelBackend>();
  pal::Ref<pal::ScrollView> scroll = std::make_shared<pal::ScrollView>(pal::Rect{0, 0, 500, 165});
  pal::Ref<KVPPlaylistViewToolBarController> bar;
};

TEST_F(PlaylistToolbar, TheLoopButtonCyclesRepeatOneRepeatAllAndShuffle) {
  struct Case {
    std::uint64_t mode;
    std::uint64_t next;
    const char* toolTipKey;  // of the next mode
    const char* reportName;
  } cases[] = {
      {1, 2, "repeat all", "列表循环"},
      {2, 3, "random", "随机循环"},
      {3, 1, "repeat one", "单个循环"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    // viewWillAppear has not been called, so the new tool tip and report name checked below have
    // to come from the click's own handling.
    stack.manager->setPlayMode(c.mode);
    bar->loopButton()->sendAction();
    EXPECT_EQ(stack.manager->playMode(), c.next);
    EXPECT_EQ(bar->loopButton()->toolTip(), localized(c.toolTipKey));
    EXPECT_EQ(loopReportName(), c.reportName);
    EXPECT_EQ(MZRDataReportResponder::dataReportActionParentName(bar->loopButton()), "播放顺序");
  }
}

TEST_F(PlaylistToolbar, SequentialPlayKeepsTheLoopButtonAsItWasAndAClickChangesNothing) {
  stack.manager->setPlayMode(3);
  // Gives the button the look of mode 3 by hand, as a known state to compare with after the switch
  // to mode 0.
  bar->updateLoopButtonImage();
  stack.manager->setPlayMode(0);
  bar->clickLoopButton();
  EXPECT_EQ(stack.manager->playMode(), 0u);
  EXPECT_EQ(loopReportName(), "随机循环");
  EXPECT_EQ(bar->loopButton()->toolTip(), localized("random"));
  EXPECT_EQ(MZRDataReportResponder::dataReportActionParentName(bar->loopButton()), "播放顺序");
}

TEST_F(PlaylistToolbar, PlayModeChangesAreFollowedOnlyWhileTheToolbarShows) {
  // Set before the toolbar appears, so the name checked next shows that appearing reads the
  // current mode and does not wait for a change.
  stack.manager->setPlayMode(1);
  bar->viewWillAppear();
  EXPECT_EQ(loopReportName(), "单个循环");
  stack.manager->setPlayMode(3);
  EXPECT_EQ(loopReportName(), "随机循环");
  bar->viewWillDisappear();
  stack.manager->setPlayMode(2);
  // The mode is 2 by now, yet the button keeps the name of mode 3: the change came after the
  // disappearance and was not followed.
  EXPECT_EQ(loopReportName(), "随机循环");
}

TEST_F(PlaylistToolbar, TheFixedButtonsCarryTheirToolTipsAndReportNames) {
  struct Case {
    pal::Ref<KVPPlaylistToolBarButton> button;
    const char* toolTipKey;
    const char* name;
    // nullopt means that the button reports no parent name, as the add button does.
    std::optional<std::string> parent;
  } cases[] = {
      {bar->addButton(), "add file", "添加文件", std::nullopt},
      {bar->leftScrollButton(), "previous page", "上一页", "切换列表"},
      {bar->rightScrollButton(), "next page", "下一页", "切换列表"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.button->toolTip(), localized(c.toolTipKey));
    EXPECT_EQ(MZRDataReportResponder::dataReportActionName(c.button), c.name);
    EXPECT_EQ(MZRDataReportResponder::dataReportActionParentName(c.button), c.parent);
  }
}

// Shown buttons are packed from x 0 and a hidden one leaves no gap: mask 5 puts the previous
// button at w + 15, the slot that loop takes under mask 3. For n shown buttons the width is n * w
// + (n - 1) * 15, and an empty mask gives 0, not -15.
TEST_F(PlaylistToolbar, ResizingShowsTheMaskedButtonsFromTheLeft15PointsApart) {
  constexpr double w = KVPPlaylistViewToolBarController::kButtonSize;
  struct Case {
    // Bit 1 is add, 2 loop, 4 previous and 8 next; 255 gives all four, so the higher bits have no
    // effect.
    unsigned mask;
    std::vector<double> xs;  // add, loop, previous, next; -1 hidden
    double width;
  } cases[] = {
      {0, {-1, -1, -1, -1}, 0},
      {3, {0, w + 15, -1, -1}, 2 * w + 15},
      {12, {-1, -1, 0, w + 15}, 2 * w + 15},
      {5, {0, -1, w + 15, -1}, 2 * w + 15},
      {255, {0, w + 15, 2 * (w + 15), 3 * (w + 15)}, 4 * w + 45},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // Read before the resize, because only the width may change.
    const double height = bar->view()->frame().size.height;
    bar->resizeWithButtons(c.mask);
    const pal::Ref<KVPPlaylistToolBarButton> buttons[] = {bar->addButton(), bar->loopButton(),
                                                          bar->leftScrollButton(), bar->rightScrollButton()};
    for (std::size_t i = 0; i < 4; ++i) {
      EXPECT_EQ(buttons[i]->isHidden(), c.xs[i] < 0) << i;
      if (c.xs[i] >= 0) {
        EXPECT_DOUBLE_EQ(buttons[i]->frame().origin.x, c.xs[i]) << i;
        EXPECT_DOUBLE_EQ(buttons[i]->frame().origin.y, 0) << i;
      }
    }
    EXPECT_DOUBLE_EQ(bar->view()->frame().size.width, c.width);
    EXPECT_DOUBLE_EQ(bar->view()->frame().size.height, height);
  }
}

// Paging forward goes 0, 500, 1000, 1094 and back 594, 94, 0. The short step is the last one in
// either direction, and a button is disabled once its side has nothing left.
TEST_F(PlaylistToolbar, PageButtonsPageByTheVisibleWidthAndStopAtTheLastFullPage) {
  EXPECT_EQ(pageButtons(), std::make_pair(false, true)) << "at the start";
  bar->rightScrollButton()->sendAction();
  EXPECT_DOUBLE_EQ(scrolled(), 500);
  EXPECT_EQ(pageButtons(), std::make_pair(true, true));
  bar->clickRightScrollButton();
  EXPECT_DOUBLE_EQ(scrolled(), 1000);
  bar->clickRightScrollButton();  // 1500 would pass the end: the last full page starts at 1094
  EXPECT_DOUBLE_EQ(scrolled(), 1094);
  EXPECT_EQ(pageButtons(), std::make_pair(true, false));
  bar->clickRightScrollButton();
  EXPECT_DOUBLE_EQ(scrolled(), 1094);
  bar->leftScrollButton()->sendAction();
  EXPECT_DOUBLE_EQ(scrolled(), 594);
  bar->clickLeftScrollButton();
  // The first click back leaves 94; a full page more would be -406, so this one stops at 0.
  bar->clickLeftScrollButton();
  EXPECT_DOUBLE_EQ(scrolled(), 0);
  EXPECT_EQ(pageButtons(), std::make_pair(false, true));

  // A grid narrower than the page: neither button, and paging goes nowhere.
  scroll->documentView()->setFrameSize({300, 165});
  // The document was resized directly, without paging, so the button states are recomputed
  // explicitly.
  bar->enableLeftRightScrollButton();
  EXPECT_EQ(pageButtons(), std::make_pair(false, false));
  bar->clickRightScrollButton();
  EXPECT_DOUBLE_EQ(scrolled(), 0);
}

TEST_F(PlaylistToolbar, TheOpenSheetEndsWhenTheToolbarGoes) {
  auto window = pal::Window::make({600, 200});
  // The view needs a window, since the sheet is attached to the window that holds it.
  window->contentView()->addSubview(bar->view());
  bar->viewWillAppear();
  bar->clickAddButton();
  ASSERT_TRUE(bar->openPanel());
  // Keeps the panel's window in a reference of its own, apart from the toolbar, which drops its
  // open panel on disappearing.
  const pal::Ref<pal::Window> panel = bar->openPanel()->panel();
  ASSERT_EQ(window->attachedSheet(), panel);
  bar->viewWillDisappear();
  EXPECT_FALSE(window->attachedSheet());
  EXPECT_FALSE(bar->openPanel());
  EXPECT_FALSE(backend->respond(pal::ModalResponse::OK)) << "the panel no longer waits";
}

}  // namespace
