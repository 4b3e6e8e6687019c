// The effects panel's scene page: its five rows, the rate slider's snapping and its value text, the rate
// notification, rotation and flips, the colour page's sliders, labels and presets, the gravity chooser,
// the quality-enhance check box over the stored preference, and which expanding cells collapse together.

#include <gtest/gtest.h>

#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingSelectionRowView.h"
#include "KVPPlatform/GUIs/PlayerSetting/data/KVPZenbarPlayerSettingDataSource.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoColourSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoRatioSettingViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoSettingViewController.h"
#include "KVPPlatform/tests/EffectsPanelTestSupport.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Image.h"
#include "pal/ui/Window.h"

using effectspaneltest::drainMainQueue;
using effectspaneltest::localized;
using effectspaneltest::StoringDataSource;

namespace {

// Builds the scene page over a scripted player. The three members depend on each other in order:
// the source reads stack.manager and make() reads source, so reordering the declarations would use
// members before they are constructed.
struct ScenePage {
  platformtest::ScriptedStack stack;
  pal::Ref<KVPZenbarPlayerSettingDataSource> source =
      KVPZenbarPlayerSettingDataSource::dataSourceWithPlayerManager(stack.manager);
  pal::Ref<KVPPlayerSettingVideoSettingViewController> page = make();

  // Sets the source and loads the view, but leaves out viewWillAppear(). Tests can thus set player
  // properties first and then call it to have the page pick them up.
  pal::Ref<KVPPlayerSettingVideoSettingViewController> make() {
    auto scene = std::make_shared<KVPPlayerSettingVideoSettingViewController>();
    scene->setDataSource(source);
    scene->view();
    return scene;
  }
  // The types in sending order and without a filter, so comparing the result with a list also
  // catches an unexpected extra action.
  std::vector<std::string> sentTypes() const {
    std::vector<std::string> types;
    for (const auto& action : stack.player->actions()) {
      types.push_back(action.type);
    }
    return types;
  }
};

// Works for a cell without a view or a tips field too: the dynamic cast passes a null pointer
// through, and the marker text makes the comparison fail readably instead of crashing the run.
std::string tipsText(KVPPlayerSettingPlayRateSettingCellViewController& cell) {
  auto view = std::dynamic_pointer_cast<MZRNavigationCascadeItemView>(cell.view());
  return view && view->tipsField() ? view->tipsField()->stringValue() : std::string("<no tips field>");
}

// Builds the expected value text from the localized template: the four characters "%.1f" are
// replaced by the number, so 1.5 gives "1.5" and 0 gives "0.0". The template is never used as a
// format string itself. If a translation lacked the placeholder, find() would return npos and
// replace() would throw, failing the test.
std::string rateText(double rate) {
  std::string text = localized("play rate %.1f times");
  char number[16];
  std::snprintf(number, sizeof number, "%.1f", rate);
  return text.replace(text.find("%.1f"), 4, number);
}

}  // namespace

TEST(EffectsPanelPicture, TheSceneListHasItsFiveRowsInOrder) {
  ScenePage scene;
  const auto& items = scene.page->listViewController()->listItems();
  ASSERT_EQ(items.size(), 5u);
  const std::vector<std::string> titles = {localized("play rate"), localized("rotate"), localized("ratio"),
                                           localized("colour"), localized("Quality Enhance")};
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i]->title(), titles[i]) << i;
    EXPECT_NE(items[i]->itemView(), nullptr) << i;
  }
  // The same object, not just an equal row: tests that go through ratioItem() act on the row the
  // list shows.
  EXPECT_EQ(items[2], scene.page->ratioItem());
  EXPECT_NE(std::dynamic_pointer_cast<KVPPlayerSettingVideoRatioSettingViewController>(
                items[2]->contentViewController()),
            nullptr);
  EXPECT_EQ(items[2]->contentViewController()->title(), localized("ratio"));
  EXPECT_NE(std::dynamic_pointer_cast<KVPPlayerSettingVideoColourSettingViewController>(
                items[3]->contentViewController()),
            nullptr);
  // These rows keep their controls inside an expanding cell, so they have no page to open; rows 2
  // and 3 are the ones that lead to another page.
  for (std::size_t i : {0u, 1u, 4u}) {
    EXPECT_EQ(items[i]->contentViewController(), nullptr) << i;
  }
  EXPECT_EQ(scene.page->listViewController()->view()->superview(), scene.page->view().get());
  // The list's frame equals the page's bounds, so it covers the whole page with no margin.
  EXPECT_EQ(scene.page->listViewController()->view()->frame(), scene.page->view()->bounds());
  EXPECT_EQ(scene.page->listViewController()->parentViewController(), scene.page.get());

  // After loading the rate cell is expanded, the rotate and enhance cells collapsed, at their heights.
  auto rate = scene.page->playRateSettingCellViewController()->expandableItemView();
  auto rotate = scene.page->rotateSettingCellViewController()->expandableItemView();
  auto enhance = scene.page->autoEnhanceCellViewController()->expandableItemView();
  EXPECT_TRUE(rate->isExpanded());
  EXPECT_FALSE(rotate->isExpanded());
  EXPECT_FALSE(enhance->isExpanded());
  EXPECT_EQ(rate->expandedHeight(), 107);
  EXPECT_EQ(rotate->expandedHeight(), 100);
  EXPECT_EQ(enhance->expandedHeight(), 80);
  for (const auto& cell : {rate, rotate, enhance}) {
    EXPECT_EQ(cell->collapsedHeight(), 45);
    EXPECT_TRUE(cell->monopolizeExpand());
  }
  // Controls follow the fold state: visible in the expanded rate cell, hidden in the two collapsed
  // ones, where 45 points leave room for little more than the title.
  EXPECT_FALSE(scene.page->playRateSettingCellViewController()->settingContainerView()->isHidden());
  EXPECT_TRUE(scene.page->rotateSettingCellViewController()->clockwiseRotateButton()->isHidden());
  EXPECT_TRUE(scene.page->autoEnhanceCellViewController()->enhanceCheckButton()->isHidden());
}

TEST(EffectsPanelPicture, ExpandingACellCollapsesItsExpandingSiblingsOnly) {
  ScenePage scene;
  auto rate = scene.page->playRateSettingCellViewController()->expandableItemView();
  auto rotate = scene.page->rotateSettingCellViewController()->expandableItemView();
  auto enhance = scene.page->autoEnhanceCellViewController()->expandableItemView();
  // The siblings come in list order, without the asking cell itself and without the ratio and
  // colour rows, which do not expand.
  EXPECT_EQ(scene.page->brotherExpandableItemViewsForItemView(*rotate),
            (std::vector<pal::Ref<MZRNavigationExpandableItemView>>{rate, enhance}));

  // A click in a cell toggles it; expanding collapses its siblings.
  rotate->toggleExpand();
  EXPECT_TRUE(rotate->isExpanded());
  // The rate cell was expanded after loading, so this collapse is the effect of expanding the
  // rotate cell.
  EXPECT_FALSE(rate->isExpanded());
  EXPECT_TRUE(scene.page->playRateSettingCellViewController()->settingContainerView()->isHidden());
  EXPECT_FALSE(scene.page->rotateSettingCellViewController()->verticalFlipButton()->isHidden());
  // Expanding a third cell shows that the rule holds between any newly opened cell and the one
  // open before it, and does not depend on the rate cell.
  enhance->toggleExpand();
  EXPECT_FALSE(rotate->isExpanded());
  EXPECT_TRUE(scene.page->rotateSettingCellViewController()->horizontalFlipButton()->isHidden());
  EXPECT_FALSE(scene.page->autoEnhanceCellViewController()->enhanceCheckButton()->isHidden());
}

// The list gives a folded cell its collapsed height: the title row stays at the top of what is left, in
// sight, and goes back to its place when the cell unfolds.
TEST(EffectsPanelPicture, AnExpandingCellShowsItsTitleFoldedAndUnfolded) {
  ScenePage scene;
  // Pairs each cell with the view that shows its title. The enhance cell's title is a field of its
  // controller, while the other two use the text field of the item view.
  const std::vector<std::pair<pal::Ref<MZRNavigationExpandableItemView>, pal::View*>> rows = {
      {scene.page->playRateSettingCellViewController()->expandableItemView(),
       scene.page->playRateSettingCellViewController()->expandableItemView()->textField()},
      {scene.page->rotateSettingCellViewController()->expandableItemView(),
       scene.page->rotateSettingCellViewController()->expandableItemView()->textField()},
      {scene.page->autoEnhanceCellViewController()->expandableItemView(),
       scene.page->autoEnhanceCellViewController()->titleTextFiled()},
  };
  for (const auto& [cell, title] : rows) {
    ASSERT_TRUE(cell && title);
    // Folded, unfolded and folded again: the last round catches a title that moves up with the
    // growing cell but does not come back.
    for (const double height : {cell->collapsedHeight(), cell->expandedHeight(), cell->collapsedHeight()}) {
      // Changes the height alone, keeping origin and width, as the list does when a cell folds.
      cell->setFrame(pal::Rect{cell->frame().origin, {cell->frame().width(), height}});
      const pal::Rect frame = title->frame();
      EXPECT_GE(frame.minY(), 0) << height;
      EXPECT_LE(frame.maxY(), height) << "the title lies above the cell of height " << height;
      // The y axis points up, so the top of the cell is at y = height. The title's upper edge may
      // lie at most 15 below it: between 30 and 45 in a cell of height 45, between 92 and 107 in
      // one of height 107.
      EXPECT_LE(height - frame.maxY(), 15) << "the title is not at the top at height " << height;
    }
  }
}

TEST(EffectsPanelPicture, TheRateSnapsToTheNearestTenthBetweenHalfAndDouble) {
  // Covers both ends and the middle: 0.3 and 2.4 lie outside the range and are pulled to 0.5 and
  // 2.0, 1.46 rounds up to 1.5, and the two limits stay as they are. 0.75 is exact in binary, so
  // it is a true tie between 0.7 and 0.8.
  const std::vector<std::pair<double, double>> cases = {
      {1.04, 1.0}, {0.3, 0.5}, {2.4, 2.0}, {0.75, 0.7} /* a tie keeps the lower */,
      {1.46, 1.5}, {0.5, 0.5}, {2.0, 2.0}};
  for (const auto& [value, snapped] : cases) {
    // Tenths such as 0.7 have no exact binary form, hence the small tolerance.
    EXPECT_NEAR(KVPPlayerSettingPlayRateSettingCellViewController::snappedPlayRate(value), snapped, 1e-9)
        << value;
  }

  // Dragging sends the snapped rate and puts the slider and the value text on it.
  auto cell = KVPPlayerSettingPlayRateSettingCellViewController::make();
  auto source = std::make_shared<StoringDataSource>();
  cell->setDataSource(source);
  cell->view();
  pal::Slider& slider = *cell->playRateSlider();
  // Setting the value and then sending the action stands in for a drag; the handler reads the raw
  // 1.04 from the slider.
  slider.setDoubleValue(1.04);
  slider.sendAction();
  EXPECT_NEAR(source->playRate(), 1.0, 1e-9);
  // The comparison allows for float rounding and nothing more, so a slider left at 1.04 would
  // fail.
  EXPECT_FLOAT_EQ(static_cast<float>(slider.doubleValue()), 1.0f);
  EXPECT_EQ(tipsText(*cell), rateText(1.0));
}

TEST(EffectsPanelPicture, TheRateSliderSendsToThePlayerAndFollowsItsNotice) {
  ScenePage scene;
  auto& cell = *scene.page->playRateSettingCellViewController();
  scene.stack.player->setProperty(ZNPPlayerRatePropertyKey, pal::Value(1.5));
  // The property was set after the page had loaded, so it is this appearance that brings 1.5 to
  // the slider and the text.
  scene.page->viewWillAppear();
  EXPECT_FLOAT_EQ(static_cast<float>(cell.playRateSlider()->doubleValue()), 1.5f);
  EXPECT_EQ(tipsText(cell), rateText(1.5));

  cell.playRateSlider()->setDoubleValue(1.73);
  cell.playRateSlider()->sendAction();
  auto rates = scene.stack.player->actions(ZNPPlayerRateActionType);
  ASSERT_EQ(rates.size(), 1u);
  // 1.73 is snapped before it is sent, so the player receives 1.7.
  EXPECT_NEAR(rates[0].payload.doubleValue(), 1.7, 1e-9);
  EXPECT_EQ(rates[0].source, scene.source);

  // A rate changed elsewhere: a notice on the main thread updates at once, one from another thread on the
  // main queue.
  scene.stack.player->setProperty(ZNPPlayerRatePropertyKey, pal::Value(0.8));
  pal::NotificationCenter::defaultCenter().post(KVPPlayerSettingPlayRateDidChangeNotification);
  EXPECT_EQ(tipsText(cell), rateText(0.8));
  scene.stack.player->setProperty(ZNPPlayerRatePropertyKey, pal::Value(2.0));
  // The thread is joined before the next check, so the notice has certainly been posted by then.
  // The text still reading 0.8 shows that the update waits in the main queue, and draining the
  // queue brings it to 2.0.
  std::thread([] {
    pal::NotificationCenter::defaultCenter().post(KVPPlayerSettingPlayRateDidChangeNotification);
  }).join();
  EXPECT_EQ(tipsText(cell), rateText(0.8));
  drainMainQueue();
  EXPECT_EQ(tipsText(cell), rateText(2.0));
  EXPECT_FLOAT_EQ(static_cast<float>(cell.playRateSlider()->doubleValue()), 2.0f);
}

TEST(EffectsPanelPicture, WithoutAPlayerTheRateReadsZeroAndNothingIsSent) {
  // Held by pointer so that the test can destroy the player stack midway while the data source and
  // the cell live on.
  auto stack = std::make_unique<platformtest::ScriptedStack>();
  auto source = KVPZenbarPlayerSettingDataSource::dataSourceWithPlayerManager(stack->manager);
  auto cell = KVPPlayerSettingPlayRateSettingCellViewController::make();
  cell->setDataSource(source);
  cell->view();
  // A reference of its own keeps the player's action log readable after the stack is gone.
  auto player = stack->player;
  stack.reset();
  cell->viewWillAppear();
  // The slider cannot go below its range (0.5); the value text says 0.0.
  EXPECT_EQ(cell->playRateSlider()->doubleValue(), cell->playRateSlider()->minValue());
  EXPECT_EQ(tipsText(*cell), rateText(0));
  // 1.2 is a valid rate within the range, so the missing action is due to the missing player and
  // not to the value.
  cell->playRateSlider()->setDoubleValue(1.2);
  cell->playRateSlider()->sendAction();
  EXPECT_TRUE(player->actions().empty());
}

TEST(EffectsPanelPicture, RotationAndFlipButtonsSendOneActionEach) {
  struct Case {
    const char* name;
    // A pointer to the accessor, so that one loop can click four different buttons; it is applied
    // to the cell of each new page.
    pal::Button* (KVPPlayerSettingPlayRotateSettingCellViewController::*button)() const;
    const char* type;
  };
  const std::vector<Case> cases = {
      {"clockwise", &KVPPlayerSettingPlayRotateSettingCellViewController::clockwiseRotateButton,
       ZNPPlayerPictureClockwiseRotationActionType},
      {"anticlockwise", &KVPPlayerSettingPlayRotateSettingCellViewController::anticlockwiseRotateButton,
       ZNPPlayerPictureAntiClockwiseRotationActionType},
      {"vertical", &KVPPlayerSettingPlayRotateSettingCellViewController::verticalFlipButton,
       ZNPPlayerPictureVerticalFlipActionType},
      {"horizontal", &KVPPlayerSettingPlayRotateSettingCellViewController::horizontalFlipButton,
       ZNPPlayerPictureHorizontalFlipActionType},
  };
  for (const Case& c : cases) {
    // A new page and player for each button, so sentTypes() holds the clicks of this case alone.
    ScenePage scene;
    auto& cell = *scene.page->rotateSettingCellViewController();
    (cell.*c.button)()->sendAction();
    (cell.*c.button)()->sendAction();
    // Two clicks, two actions: a flip is toggled there and back, the button keeps no state.
    EXPECT_EQ(scene.sentTypes(), (std::vector<std::string>{c.type, c.type})) << c.name;
    EXPECT_EQ((cell.*c.button)()->state(), pal::CellState::Off) << c.name;
  }
}

TEST(EffectsPanelPicture, PresetsSetAllFourColoursAndTheControlsFollow) {
  auto source = std::make_shared<StoringDataSource>();
  auto colour = std::make_shared<KVPPlayerSettingVideoColourSettingViewController>();
  colour->setDataSource(source);
  colour->view();
  colour->viewWillAppear();
  EXPECT_EQ(colour->brightnessSlider()->minValue(), -100);
  EXPECT_EQ(colour->hueSlider()->maxValue(), 100);

  // Returns eight texts, the four labels and then the four sliders, both in the order brightness,
  // saturation, contrast, hue. The sliders go through the page's own valueText(), so each expected
  // row is simply the preset's four values written twice.
  const auto shown = [&] {
    std::vector<std::string> texts;
    for (pal::TextField* label : {colour->brightnessValueLabel(), colour->saturationValueLabel(),
                                  colour->constrastValueLabel(), colour->hueValueLabel()}) {
      texts.push_back(label->stringValue());
    }
    for (pal::Slider* slider : {colour->brightnessSlider(), colour->saturationSlider(),
                                colour->constrastSlider(), colour->hueSlider()}) {
      texts.push_back(KVPPlayerSettingVideoColourSettingViewController::valueText(slider->doubleValue()));
    }
    return texts;
  };
  // The order matters: the default preset comes last, when the controls stand at 23, 9, 3 and 1,
  // so its zeros prove a reset. Pressed first it would find everything at zero already.
  const std::vector<std::pair<MZRHoverButton*, std::vector<std::string>>> presses = {
      {colour->softButton(), {"-20", "-27", "-6", "0", "-20", "-27", "-6", "0"}},
      {colour->brightButton(), {"23", "9", "3", "1", "23", "9", "3", "1"}},
      {colour->defaultButton(), {"0", "0", "0", "0", "0", "0", "0", "0"}},
  };
  for (const auto& [button, expected] : presses) {
    button->sendAction();
    EXPECT_EQ(shown(), expected) << button->title();
  }
  EXPECT_EQ(source->brightness(), 0);
}

TEST(EffectsPanelPicture, AColourSliderSendsItsValueAndTheLabelShowsWhatThePlayerReports) {
  ScenePage scene;
  // The colour page is taken from the list, not built by hand, so this also shows that it gets its
  // data source from the scene page: the test never sets one on it.
  auto colour = std::dynamic_pointer_cast<KVPPlayerSettingVideoColourSettingViewController>(
      scene.page->listViewController()->listItems()[3]->contentViewController());
  ASSERT_NE(colour, nullptr);
  scene.stack.player->setProperty(ZNPPlayerPictureSaturationPropertyKey, pal::Value(-40));
  colour->view();
  colour->viewWillAppear();
  EXPECT_EQ(colour->saturationValueLabel()->stringValue(), "-40");
  EXPECT_EQ(colour->brightnessSlider()->minValue(), -100);

  colour->brightnessSlider()->setDoubleValue(12.6);
  colour->brightnessSlider()->sendAction();
  auto sent = scene.stack.player->actions(ZNPPlayerPictureBrightnessActionType);
  ASSERT_EQ(sent.size(), 1u);
  // The value goes out unrounded, 12.6 and not 13. The tolerance leaves room for a passage through
  // float.
  EXPECT_NEAR(sent[0].payload.doubleValue(), 12.6, 1e-5);
  // The player has not taken the value (it reports 0), and the label says so.
  EXPECT_EQ(colour->brightnessValueLabel()->stringValue(), "0");

  colour->hueSlider()->setDoubleValue(-7);
  colour->hueSlider()->sendAction();
  // Hue has an action type of its own, so the brightness change before it does not count here.
  EXPECT_EQ(scene.stack.player->actions(ZNPPlayerPictureHueActionType).size(), 1u);
}

TEST(EffectsPanelPicture, TheGravityRowAndChooserFollowTheDataSource) {
  ScenePage scene;
  // The player's gravity values start at 1, while the names and the chooser rows start at 0, so
  // value 3 belongs to index 2. The same shift applies in the other direction below: choosing row
  // 0 sends 1.
  scene.stack.player->setProperty(ZNPPlayerPictureGravityPropertyKey, pal::Value(3));
  scene.page->viewWillAppear();
  auto cell = std::dynamic_pointer_cast<MZRNavigationCascadeItemView>(scene.page->ratioItem()->itemView());
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(scene.page->ratioItem()->valueString(), scene.source->contentGravitys()[2]);
  EXPECT_EQ(cell->tipsField()->stringValue(), scene.source->contentGravitys()[2]);
  EXPECT_FALSE(cell->cascadeButton()->isHidden());

  auto chooser = std::dynamic_pointer_cast<KVPPlayerSettingVideoRatioSettingViewController>(
      scene.page->ratioItem()->contentViewController());
  chooser->view();
  chooser->viewWillAppear();
  ASSERT_EQ(chooser->listItems().size(), 3u);
  EXPECT_EQ(chooser->selectedIndex(), 2);
  // The chooser supplies its own row view for the list, not the plain cascade cell used on the
  // scene page.
  EXPECT_NE(std::dynamic_pointer_cast<KVPPlayerSettingSelectionRowView>(
                chooser->rowViewForRow(*chooser->listView(), 0)),
            nullptr);
  // Row 2 is what the player already reports, and the chooser leaves such a choice without an
  // action.
  chooser->setSelectedIndex(2);
  EXPECT_TRUE(scene.stack.player->actions().empty()) << "the current gravity again sends nothing";
  chooser->setSelectedIndex(0);
  auto sent = scene.stack.player->actions(ZNPPlayerPictureGravityActionType);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, pal::Value(1));

  // A gravity changed elsewhere shows the next time the page appears.
  scene.stack.player->setProperty(ZNPPlayerPictureGravityPropertyKey, pal::Value(2));
  // The property alone changes nothing on screen: the old name stays until the page appears again,
  // and then value 2 gives index 1.
  EXPECT_EQ(cell->tipsField()->stringValue(), scene.source->contentGravitys()[2]);
  scene.page->viewWillAppear();
  EXPECT_EQ(cell->tipsField()->stringValue(), scene.source->contentGravitys()[1]);
}

TEST(EffectsPanelPicture, TheEnhanceCheckBoxShowsTheStoredPreferenceAndClicksAskThePlayer) {
  auto storage = KVPPStorageManager::shared();
  // The storage is shared by the whole process, so the test writes the value it needs before the
  // page is built and relies on no earlier state.
  storage->setPreferenceValue(pal::Value(true), KVPPreferenceVideoAutoEnhance);
  ScenePage scene;
  auto& cell = *scene.page->autoEnhanceCellViewController();
  EXPECT_EQ(cell.titleTextFiled()->stringValue(), localized("Quality Enhance"));
  EXPECT_EQ(cell.enhanceCheckButton()->title(), localized("Enable Quality Enhance"));
  // The cell starts collapsed with its check box hidden, so it is unfolded before the box is read.
  cell.expandableItemView()->expand();
  EXPECT_EQ(cell.enhanceCheckButton()->state(), pal::CellState::On);

  storage->setPreferenceValue(pal::Value(false), KVPPreferenceVideoAutoEnhance);
  // No appearance and no click in between: the box follows the storage because the cell observes
  // the key.
  EXPECT_EQ(cell.enhanceCheckButton()->state(), pal::CellState::Off);

  // The player is made to disagree with the stored preference, which is false at this point. A
  // click then sends false, the opposite of what the player reports; flipping the preference would
  // have sent true.
  scene.stack.player->setProperty(ZNPPlayerPicturePerformanceEnhancedPropertyKey, pal::Value(true));
  cell.enhanceCheckButton()->sendAction();
  auto sent = scene.stack.player->actions(ZNPPlayerPictureEnhanceActionType);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].payload, pal::Value(false));
}

TEST(EffectsPanelPicture, AClosedPanelsEnhanceCellIsReleasedAndStopsObserving) {
  auto storage = KVPPStorageManager::shared();
  // Other objects of the process (a main window's player monitor) may observe the key too: the panel must
  // leave the list as it found it.
  const auto observersOfEnhance = [&storage] {
    return storage->getGlobalStorageSpace()
        ->observerListForPreferenceKey(KVPPreferenceVideoAutoEnhance)
        ->observerList()
        .size();
  };
  const auto observersBefore = observersOfEnhance();
  pal::Weak<KVPPlayerSettingAutoEnhanceSettingCellViewController> weakCell;
  pal::Weak<KVPPlayerSettingDataSource> weakSource;
  {
    // The page, its cells and the source end with this block. Both weak references must expire,
    // which they could not do if the cell and its owners held each other in a cycle.
    ScenePage scene;
    weakCell = scene.page->autoEnhanceCellViewController();
    weakSource = scene.source;
  }
  EXPECT_TRUE(weakCell.expired());
  EXPECT_TRUE(weakSource.expired());
  // A later change reaches no released cell.
  storage->setPreferenceValue(pal::Value(true), KVPPreferenceVideoAutoEnhance);
  EXPECT_EQ(observersOfEnhance(), observersBefore);
}

TEST(EffectsPanelPicture, TheScenePageDrawsOnThePanelsDarkBackground) {
  ScenePage scene;
  auto window = pal::Window::make({230, 315});
  window->setContentView(scene.page->view());
  // Draws into the backing image, which is read next, so it has to come before the pixel is
  // fetched.
  window->display();
  // Below the last row nothing covers the page's own background.
  const auto pixel = window->backingImage()->pixelAt(200, 310);
  // The channels are copied into int arrays so that one comparison covers red, green, blue and
  // alpha, and a failure prints them as numbers. The expected colour is 31, 35, 38, fully opaque.
  EXPECT_EQ((std::array<int, 4>{pixel[0], pixel[1], pixel[2], pixel[3]}),
            (std::array<int, 4>{0x1F, 0x23, 0x26, 255}));
}
