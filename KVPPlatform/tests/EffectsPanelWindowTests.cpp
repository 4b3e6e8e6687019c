// The effects panel's window and navigation: the root list and its rows, opening a page in a navigation
// stack and coming back, the panel's growth and resizing, closing on resign-key and on the parent's close,
// and the row view's layout, clicks and hover fill.

#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"

#include "KVPPlatform/GUIs/PlayerSetting/audio-setting/KVPPlayerSettingAudioSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/root/KVPCascadeItemView.h"
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoColourSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoRatioSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/window/KVPPlayerSettingWindowController.h"
#include "KVPPlatform/tests/EffectsPanelTestSupport.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "KVPView/Navigation/ViewControllerMZRNavigation.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Image.h"
#include "pal/ui/WindowNotifications.h"

using effectspaneltest::drainMainQueue;
using effectspaneltest::localized;

namespace {

// Member order matters here, because initialisers run from top to bottom: the controller needs the
// stack's manager, and the root list exists once window() has loaded the window. Before that
// rootViewController() returns null, so moving root above window would leave it empty.
struct Panel {
  platformtest::ScriptedStack stack;
  pal::Ref<KVPPlayerSettingWindowController> controller =
      KVPPlayerSettingWindowController::initWithPlayerManager(stack.manager);
  pal::Ref<KVPPlayerSettingWindow> window = controller->window();
  pal::Ref<KVPPlayerSettingRootViewController> root = controller->rootViewController();

  // Returns null when there is no cell at the index or the cell is of another class. The local
  // reference ends with the call, so the pointer does not keep the row alive; callers use it while
  // the panel still holds the list.
  KVPCascadeItemView* row(std::size_t index) {
    auto view = root->listView()->cellViewAtIndex(index, false);
    return dynamic_cast<KVPCascadeItemView*>(view.get());
  }
  // Both points are in the view's own coordinates and are converted to the window's, so the events
  // go through the window's normal dispatch instead of straight to the view. Separate points let a
  // test press inside a view and release outside it. The release point is converted after the
  // press has been handled.
  void click(pal::View& view, pal::Point downAt, pal::Point upAt) {
    window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseDown,
                                             view.convertPointToView(downAt, nullptr), 0, 1));
    window->sendEvent(
        pal::Event::mouseEvent(pal::EventType::LeftMouseUp, view.convertPointToView(upAt, nullptr), 0, 1.1));
  }
  // Opens the row by clicking its middle.
  void open(std::size_t index) {
    // A failed ASSERT returns from this helper alone, not from the calling test, so callers still
    // check the page or the stack they get afterwards.
    KVPCascadeItemView* view = row(index);
    ASSERT_NE(view, nullptr);
    // Rows are 150 x 36, so (75, 18) is the exact centre.
    click(*view, {75, 18}, {75, 18});
  }
  // Gives the last child of the current stack, or null while no row has been opened. The stack
  // outlives a return to the root list, so after Back this still gives the old page; check the
  // window's content controller to learn what is on screen.
  pal::Ref<pal::ViewController> topPage() {
    auto navigation = root->currentNavigationController();
    return navigation ? navigation->containerViewController()->childViewControllers().back() : nullptr;
  }
};

// Four bytes per pixel, all 255, make opaque white whatever the channel order. A 20 x 12 image
// takes 960 bytes in rows of 80.
pal::Ref<pal::Image> solidImage(int width, int height) {
  const std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4), 255);
  return pal::Image::makeWithPixels(width, height, static_cast<std::size_t>(width) * 4, pixels.data(),
                                    pixels.size());
}

}  // namespace

// The order of the items is part of what is checked: later tests open pages by index, with 0 for
// scene, 1 for audio and 2 for subtitle.
TEST(EffectsPanelWindow, StartsWithThreeRowsEachOpeningItsPage) {
  Panel panel;
  EXPECT_EQ(panel.window->contentViewController(), panel.root);
  ASSERT_EQ(panel.root->listItems().size(), 3u);
  const auto& items = panel.root->listItems();
  EXPECT_EQ(items[0]->title(), localized("scene"));
  EXPECT_EQ(items[1]->title(), localized("audio"));
  EXPECT_EQ(items[2]->title(), localized("subtitle"));
  EXPECT_NE(std::dynamic_pointer_cast<KVPPlayerSettingVideoSettingViewController>(
                items[0]->contentViewController()),
            nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<KVPPlayerSettingAudioSettingViewController>(
                items[1]->contentViewController()),
            nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<KVPPlayerSettingSubtitleSettingViewController>(
                items[2]->contentViewController()),
            nullptr);
  // Pages build their rows only when first shown.
  for (const auto& item : items) {
    // This has to be checked before anything opens or shows a page, since showing one loads its
    // view for good.
    EXPECT_FALSE(item->contentViewController()->isViewLoaded());
  }

  // One row per item, 150 x 36, stacked without spacing, each with the arrow and the root list as target.
  MZRMatrixView& matrix = *panel.root->listView();
  EXPECT_EQ(panel.root->numberOfItemsInMatrixView(matrix), 3u);
  // Index 3 is one past the last row, and the list answers it with null instead of reading beyond
  // its items.
  EXPECT_EQ(panel.root->viewAtIndex(matrix, 3), nullptr);
  for (std::size_t i = 0; i < 3; ++i) {
    KVPCascadeItemView* row = panel.row(i);
    ASSERT_NE(row, nullptr) << i;
    EXPECT_EQ(row->cascadeItem(), items[i]);
    EXPECT_EQ(row->frame().size, (pal::Size{150, 36}));
    EXPECT_EQ(row->target(), panel.root);
    EXPECT_EQ(row->action(), "clickCascadeItem:");
    EXPECT_EQ(row->enterButton()->superview(), row);
  }
  // Compares the positions for difference alone, so the check holds whether the list counts y from
  // the top or from the bottom.
  EXPECT_NE(panel.row(0)->frame().origin.y, panel.row(1)->frame().origin.y);
  EXPECT_EQ(panel.root->rootViewSize(), panel.root->view()->frame().size);
}

// The frame is recorded before showing, because the growth has to end exactly where the window was
// placed. An unchanged frame alone would also pass if nothing had grown, so the animated flag is
// checked as well.
TEST(EffectsPanelWindow, ShowingGrowsTheWindowFromItsOriginToItsFrame) {
  Panel panel;
  panel.window->setFrameOrigin({300, 120});
  const pal::Rect before = panel.window->screenFrame();
  EXPECT_FALSE(panel.window->isOnScreen());
  panel.controller->showWindow();
  EXPECT_TRUE(panel.window->isOnScreen());
  EXPECT_TRUE(panel.window->isKeyWindow());
  EXPECT_EQ(panel.window->screenFrame(), before);
  EXPECT_TRUE(panel.window->lastFrameChangeAnimated());
  // No title bar takes room: the root list fills the whole frame.
  EXPECT_EQ(panel.window->contentSize(), panel.root->rootViewSize());
}

TEST(EffectsPanelWindow, ARowOpensItsPageAndBackFromTheFirstPageBringsTheRootListBack) {
  Panel panel;
  panel.window->setFrameOrigin({300, 120});
  panel.controller->showWindow();
  const pal::Size rootSize = panel.window->contentSize();

  // Row 1 is the audio page, whose size of 230 x 355 replaces the root list's as the window's
  // content size.
  panel.open(1);
  auto navigation = panel.root->currentNavigationController();
  ASSERT_NE(navigation, nullptr);
  EXPECT_EQ(panel.window->contentViewController(), navigation);
  EXPECT_EQ(panel.window->screenFrame(), pal::Rect(300, 120, 230, 355)) << "bottom-left corner stays";
  EXPECT_TRUE(panel.window->lastFrameChangeAnimated());
  EXPECT_EQ(panel.topPage(), panel.root->listItems()[1]->contentViewController());
  // The placeholder carries the row's title, so the bar shows a back button.
  const auto barItems = navigation->navigationBar()->items();
  // Two items for one open page: the placeholder at the bottom of the stack and the page itself.
  // The placeholder gives the first page something to go back to.
  ASSERT_EQ(barItems.size(), 2u);
  EXPECT_EQ(barItems[0]->title(), localized("audio"));
  const pal::Ref<pal::Button>& back = navigation->navigationBar()->backButton();
  EXPECT_EQ(back->frame(), pal::Rect(15, 10, 20, 20));
  EXPECT_FALSE(back->isHidden());

  // Back: the bar keeps its page (the pop is refused) and the root list returns on the main queue.
  back->sendAction();
  // Checked before the queue is drained: at this point the press has neither popped the bar nor
  // swapped the window's content, which shows that the return is queued and not done inside the
  // button's action.
  EXPECT_EQ(navigation->navigationBar()->items().size(), 2u);
  EXPECT_EQ(panel.window->contentViewController(), navigation);
  // Runs the queued return to the root list, so the checks below it depend on this call.
  drainMainQueue();
  EXPECT_EQ(panel.window->contentViewController(), panel.root);
  EXPECT_EQ(panel.window->contentSize(), rootSize);
  EXPECT_EQ(panel.window->screenFrame().origin, (pal::Point{300, 120}));
  EXPECT_EQ(panel.root->currentNavigationController(), navigation) << "kept until the next row click";

  // A second opening makes a new stack.
  panel.open(0);
  // The test still holds the first stack, so its address cannot be reused and a different pointer
  // really means a new stack.
  EXPECT_NE(panel.root->currentNavigationController(), navigation);
  EXPECT_EQ(panel.topPage(), panel.root->listItems()[0]->contentViewController());
}

// Counterpart of going back from the first page. With a sub-page on top the pop is accepted: three
// bar items (placeholder, scene, colour) become two, and the panel stays in the navigation stack.
TEST(EffectsPanelWindow, BackFromASubPageGoesBackOneLevel) {
  Panel panel;
  panel.controller->showWindow();
  panel.open(0);
  auto scene = std::dynamic_pointer_cast<KVPPlayerSettingVideoSettingViewController>(panel.topPage());
  ASSERT_NE(scene, nullptr);
  auto navigation = panel.root->currentNavigationController();
  const pal::Ref<pal::ViewController> colour =
      scene->listViewController()->listItems()[3]->contentViewController();
  navigation->pushViewController(colour, false);
  ASSERT_EQ(navigation->navigationBar()->items().size(), 3u);
  EXPECT_EQ(navigation->popViewControllerAnimated(false), colour);
  EXPECT_EQ(navigation->navigationBar()->items().size(), 2u);
  // A return to the root list would arrive through the main queue, so it is drained before
  // checking that none was asked for.
  drainMainQueue();
  EXPECT_EQ(panel.window->contentViewController(), navigation);
  EXPECT_EQ(panel.topPage(), scene);
}

TEST(EffectsPanelWindow, ARowOpensOnlyWhenThePressIsReleasedInsideIt) {
  struct Case {
    const char* name;
    bool wholeResponsable;
    pal::Point down;
    pal::Point up;
    bool opens;
  };
  // The row is 150 x 36. The first case moves from (20, 10) to (140, 30) and still opens, since
  // both points are inside; in the second, y = 60 lies beyond the height of 36. The third clicks
  // well inside, so the switched-off flag is the sole reason it stays shut.
  const std::vector<Case> cases = {
      {"inside", true, {20, 10}, {140, 30}, true},
      {"released outside", true, {20, 10}, {20, 60}, false},
      {"not whole-row responsive", false, {20, 10}, {20, 10}, false},
  };
  for (const Case& c : cases) {
    // Each case needs its own panel: a stack made by an earlier opening is kept, and the null
    // check below would then see it.
    Panel panel;
    panel.controller->showWindow();
    KVPCascadeItemView* row = panel.row(2);
    ASSERT_NE(row, nullptr);
    row->setWholeResponsable(c.wholeResponsable);
    panel.click(*row, c.down, c.up);
    EXPECT_EQ(panel.root->currentNavigationController() != nullptr, c.opens) << c.name;
    EXPECT_EQ(panel.window->contentViewController() != panel.root, c.opens) << c.name;
  }
}

TEST(EffectsPanelWindow, AClickReachesOnlyATargetThatAnswersTheAction) {
  struct Recorder : pal::Object, pal::ActionTarget {
    bool performAction(std::string_view action, pal::Control& sender) override {
      // Copies the text, because a string_view need not outlive the call. Returning true reports
      // the action as handled.
      seen.emplace_back(action);
      // Kept for comparing identity with the row; the pointers own nothing.
      senders.push_back(&sender);
      return true;
    }
    std::vector<std::string> seen;
    std::vector<pal::Control*> senders;
  };
  auto row = std::make_shared<KVPCascadeItemView>("scene", nullptr);
  auto recorder = std::make_shared<Recorder>();
  row->clickEnterButton();  // no target, no action: nothing to do
  row->setTarget(recorder);
  row->clickEnterButton();
  EXPECT_TRUE(recorder->seen.empty()) << "no action";
  row->setAction("clickCascadeItem:");
  row->clickEnterButton();
  ASSERT_EQ(recorder->seen, (std::vector<std::string>{"clickCascadeItem:"}));
  EXPECT_EQ(recorder->senders.front(), row.get());
  // A plain object that does not implement ActionTarget: the click is dropped without an error,
  // and the recorder, no longer the target, stays at one entry.
  row->setTarget(std::make_shared<pal::Object>());
  row->clickEnterButton();
  EXPECT_EQ(recorder->seen.size(), 1u);
}

TEST(EffectsPanelWindow, TheRowLaysOutIconTitleAndArrow) {
  auto page = std::make_shared<pal::ViewController>();
  auto row =
      std::make_shared<KVPCascadeItemView>(KVPCascadeItem::cascadeItemWithTitle("audio", nullptr, page));
  EXPECT_EQ(row->frame(), pal::Rect(0, 0, 150, 36));
  EXPECT_TRUE(row->wholeResponsable());
  EXPECT_EQ(row->imageEdgeInsets(), kKVPCascadeItemViewDefaultImageEdgeInsets);
  // No icon: the title starts at the right inset and is centred vertically.
  EXPECT_EQ(row->image(), nullptr);
  const pal::Rect title = row->titleLabel()->frame();
  EXPECT_EQ(title.origin.x, 13);
  // The label's height comes from its text, so its middle is compared with half the row's height,
  // 36 / 2 = 18, instead of a fixed y.
  EXPECT_DOUBLE_EQ(title.midY(), 18);
  EXPECT_EQ(row->title(), "audio");
  // The arrow sits 10 points in from the right edge, centred.
  EXPECT_EQ(row->enterButton()->frame(), pal::Rect(150 - 16 - 10, 10, 16, 16));

  row->setImage(solidImage(20, 12));
  // Holding a copy of the reference keeps the old icon view alive after the row drops it, so its
  // superview can be read and a later icon view cannot share its address.
  const pal::Ref<pal::ImageView> icon = row->imageView();
  EXPECT_EQ(icon->superview(), row.get());
  // The left inset is 17, and a 12-point-high icon is centred at y = (36 - 12) / 2 = 12. The title
  // then follows at 17 + 20 + 13 = 50.
  EXPECT_EQ(icon->frame(), pal::Rect(17, 12, 20, 12));
  EXPECT_EQ(row->titleLabel()->frame().origin.x, 17 + 20 + 13);

  // Dropping the image drops the icon view; the next image gets a new one.
  row->setImage(nullptr);
  EXPECT_EQ(icon->superview(), nullptr);
  EXPECT_EQ(row->titleLabel()->frame().origin.x, 13);
  row->setImage(solidImage(8, 8));
  EXPECT_NE(row->imageView(), icon);

  // A row without a page shows no arrow.
  row->setCascadeItem(KVPCascadeItem::cascadeItemWithTitle("plain", nullptr));
  // The arrow is taken out of the row, not just hidden. The new item carries no image, so the 8 x
  // 8 one set on the row before goes too.
  EXPECT_EQ(row->enterButton()->superview(), nullptr);
  EXPECT_EQ(row->image(), nullptr);
}

TEST(EffectsPanelWindow, AHoveredRowIsFilledBlueAndRedrawsOnlyOnAChange) {
  auto row = std::make_shared<KVPCascadeItemView>("", nullptr);
  // The window has the row's exact size, so the pixel at (2, 2) belongs to the row.
  auto window = pal::Window::make({150, 36});
  window->setContentView(row);
  // Drawing everything once clears the pending redraw, so each displayIfNeeded result below
  // reflects the hover change just before it.
  window->display();
  const auto corner = [&] { return window->backingImage()->pixelAt(2, 2); };
  EXPECT_EQ(corner()[3], 0) << "not hovered: nothing drawn";

  const pal::Event event = pal::Event::mouseEvent(pal::EventType::MouseMoved, {5, 5}, 0, 1);
  row->mouseHovered(event);
  EXPECT_TRUE(row->hoverd());
  EXPECT_TRUE(window->displayIfNeeded());
  const auto blue = corner();
  EXPECT_EQ((std::array<int, 3>{blue[0], blue[1], blue[2]}), (std::array<int, 3>{0x00, 0x96, 0xFF}));
  row->mouseHovered(event);
  EXPECT_FALSE(window->displayIfNeeded()) << "the same state again asks for no redraw";
  row->mouseUnhoverd(event);
  EXPECT_TRUE(window->displayIfNeeded());
  // Alpha is back to 0, so the redraw also erases the old fill and does not merely stop painting
  // it.
  EXPECT_EQ(corner()[3], 0);
}

TEST(EffectsPanelWindow, ThePanelClosesOnResignKeyAndWhenItsParentCloses) {
  struct Case {
    const char* name;
    std::function<void(Panel&, const pal::Ref<pal::Window>& parent)> act;
    bool closes;
  };
  // What decides a will-close notice is the window it carries: the panel's own parent closes it,
  // while an unrelated window or no window at all must leave it open.
  const std::vector<Case> cases = {
      {"resign key", [](Panel& p, const pal::Ref<pal::Window>&) { p.window->resignKeyWindow(); }, true},
      {"parent will close",
       [](Panel&, const pal::Ref<pal::Window>& parent) {
         pal::NotificationCenter::defaultCenter().post(pal::kWindowWillCloseNotification, parent);
       },
       true},
      {"another window will close",
       [](Panel&, const pal::Ref<pal::Window>&) {
         pal::NotificationCenter::defaultCenter().post(pal::kWindowWillCloseNotification,
                                                       pal::Window::make({10, 10}));
       },
       false},
      {"will close without a window",
       [](Panel&, const pal::Ref<pal::Window>&) {
         pal::NotificationCenter::defaultCenter().post(pal::kWindowWillCloseNotification);
       },
       false},
  };
  for (const Case& c : cases) {
    Panel panel;
    auto parent = pal::Window::make({640, 360});
    panel.window->setParentWindow(parent);
    panel.controller->showWindow();
    c.act(panel, parent);
    EXPECT_EQ(!panel.window->isOnScreen(), c.closes) << c.name;
    // Closing also detaches the panel. The test still holds the parent, so a null here means the
    // link was cut and not that the parent had gone away.
    EXPECT_EQ(panel.window->parentWindow() == nullptr, c.closes) << c.name;
  }
}

// The controller exists but nobody has asked for its window. Handling either notice must not load
// the window as a side effect, while the data source is there from initialisation on.
TEST(EffectsPanelWindow, NoticesBeforeTheWindowLoadsAreIgnored) {
  platformtest::ScriptedStack stack;
  auto controller = KVPPlayerSettingWindowController::initWithPlayerManager(stack.manager);
  auto parent = pal::Window::make({640, 360});
  pal::NotificationCenter::defaultCenter().post(pal::kWindowWillCloseNotification, parent);
  controller->windowDidResignKey(pal::Notification{pal::kWindowDidResignKeyNotification, parent, {}});
  EXPECT_FALSE(controller->isWindowLoaded());
  EXPECT_EQ(controller->rootViewController(), nullptr);
  EXPECT_NE(controller->settingDataSource(), nullptr);
}

TEST(EffectsPanelWindow, SettingTheSameContentControllerAgainChangesNothing) {
  auto window = KVPPlayerSettingWindow::make({150, 108});
  window->setFrameOrigin({40, 50});
  auto first = std::make_shared<pal::ViewController>();
  first->setView(std::make_shared<pal::View>(pal::Rect(0, 0, 150, 108)));
  window->setContentViewController(first);
  EXPECT_FALSE(window->lastFrameChangeAnimated()) << "the first controller goes in without a frame change";
  auto second = std::make_shared<pal::ViewController>();
  second->setView(std::make_shared<pal::View>(pal::Rect(0, 0, 230, 355)));
  window->setContentViewController(second);
  EXPECT_TRUE(window->lastFrameChangeAnimated());
  EXPECT_EQ(window->screenFrame().origin, (pal::Point{40, 50}));
  EXPECT_EQ(window->contentSize(), (pal::Size{230, 355}));
  // Gives the window a size that matches neither controller's view. If setting the second
  // controller again did any work, the content would go back to 230 x 355 and the next check would
  // notice.
  window->setFrame({{40, 50}, {100, 100}}, false, false);
  window->setContentViewController(second);
  EXPECT_EQ(window->contentSize(), (pal::Size{100, 100})) << "the same controller again does nothing";
}

TEST(EffectsPanelWindow, OpenedWithoutSubtitlesTheSubtitlePageShowsTheNoteInPlaceOfTheButton) {
  Panel panel;
  panel.controller->showWindow();
  panel.open(2);
  auto page = std::dynamic_pointer_cast<KVPPlayerSettingSubtitleSettingViewController>(panel.topPage());
  ASSERT_NE(page, nullptr);
  panel.window->display();
  auto& selector = *page->subtitleSelectorCellViewController();
  // Establishes that the selector is in the panel before its visibility is judged; a detached view
  // could count as not hidden without being on screen.
  EXPECT_EQ(selector.view()->window(), panel.window.get());
  // The note must be visible through its whole chain of ancestors, whereas for the button its own
  // hidden flag is enough.
  EXPECT_FALSE(selector.noneSubtitleTips()->isHiddenOrHasHiddenAncestor());
  EXPECT_TRUE(selector.cascadeButton()->isHidden());
  // The list laying out its rows again keeps it so.
  page->listView()->reloadData();
  EXPECT_TRUE(selector.cascadeButton()->isHidden());
}

// The scene page's rows answer a click delivered through the window, as a desktop click arrives: a
// sub-page row (its title, its value or its arrow) pushes its page, and an expanding row unfolds.
TEST(EffectsPanelWindow, ClicksOnTheScenePagesRowsOpenTheirPagesAndUnfoldTheirCells) {
  struct Case {
    const char* name;
    std::size_t row;
    double x;  // where in the row, from its left edge
    bool pushes;
  };
  // Three points along the aspect row, at x = 30, 170 and 208, must all push the same page, so no
  // part of the row may swallow the click. Rows 1 and 4 unfold in place instead.
  for (const Case c : {Case{"aspect title", 2, 30, true}, Case{"aspect value", 2, 170, true},
                       Case{"aspect arrow", 2, 208, true}, Case{"colour title", 3, 30, true},
                       Case{"rotate title", 1, 30, false}, Case{"enhance title", 4, 30, false}}) {
    Panel panel;
    panel.controller->showWindow();
    panel.open(0);
    auto scene = std::dynamic_pointer_cast<KVPPlayerSettingVideoSettingViewController>(panel.topPage());
    ASSERT_NE(scene, nullptr) << c.name;
    // Queued work and pending layout are finished first, because the click position is converted
    // from the cell's place in the window at that moment.
    drainMainQueue();
    panel.window->displayIfNeeded();
    const auto& item = scene->listViewController()->listItems()[c.row];
    pal::View* cell = item->itemView().get();
    ASSERT_NE(cell, nullptr) << c.name;
    ASSERT_NE(cell->window(), nullptr) << c.name << ": the row is in the panel";
    const pal::Point at{c.x, cell->bounds().height() / 2};
    panel.click(*cell, at, at);
    if (c.pushes) {
      EXPECT_EQ(panel.topPage(), item->contentViewController()) << c.name;
    } else {
      auto expandable = std::dynamic_pointer_cast<MZRNavigationExpandableItemView>(item->itemView());
      ASSERT_NE(expandable, nullptr) << c.name;
      EXPECT_TRUE(expandable->isExpanded()) << c.name;
    }
  }
}

// A chooser's row takes a click on its name: the row is selected and the choice goes to the player.
TEST(EffectsPanelWindow, AClickOnAChoosersRowChoosesIt) {
  pal::ManualClock clock;
  // The manual clock is put in place before the panel is built, so the slide runs on it. Locals
  // are destroyed in reverse order, so the panel goes before the scope and the clock.
  pal::Clock::Scope scope(clock);
  Panel panel;
  panel.controller->showWindow();
  panel.open(0);
  auto scene = std::dynamic_pointer_cast<KVPPlayerSettingVideoSettingViewController>(panel.topPage());
  ASSERT_NE(scene, nullptr);
  pal::View* aspect = scene->listViewController()->listItems()[2]->itemView().get();
  ASSERT_NE(aspect, nullptr);
  panel.click(*aspect, {30, 20}, {30, 20});
  auto chooser = std::dynamic_pointer_cast<KVPPlayerSettingVideoRatioSettingViewController>(panel.topPage());
  ASSERT_NE(chooser, nullptr);
  // Time moves only by this call. It comes before the drain and the redraw, so that the chooser's
  // rows are at their final place when the click point is converted.
  clock.advance(std::chrono::seconds(1));  // the chooser has slid in
  drainMainQueue();
  panel.window->displayIfNeeded();
  // Starting from row 0 makes the later index of 1 a real change caused by the click.
  ASSERT_EQ(chooser->selectedIndex(), 0);
  pal::View* fill = chooser->listItems()[1]->itemView().get();
  ASSERT_NE(fill, nullptr);
  ASSERT_NE(fill->window(), nullptr);
  panel.click(*fill, {30, fill->bounds().height() / 2}, {30, fill->bounds().height() / 2});
  EXPECT_EQ(chooser->selectedIndex(), 1);
  const auto sent = panel.stack.player->actions(ZNPPlayerPictureGravityActionType);
  // Exactly one action: opening the chooser sends nothing, and one click does not send the choice
  // twice.
  ASSERT_EQ(sent.size(), 1u);
  // Row 1 sends the value 2, so the payload is the option's own value and not the row's index.
  EXPECT_EQ(sent[0].payload, pal::Value(2));
}
