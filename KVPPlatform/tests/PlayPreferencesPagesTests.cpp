// The Play and screenshot preference pages: controls show the stored values at load and write at once.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/GUIs/Preferences/Picture/KVPPreferencePictureViewController.h"
#include "KVPPlatform/GUIs/Preferences/Player/KVPreferencePlayViewController.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"

namespace {

// A null value stands for a preference that was never set; the tests use it for their absent
// cases.
void store(const char* key, pal::Value value) {
  KVPPStorageManager::shared()->setPreferenceValue(std::move(value), key);
}

pal::Value stored(const char* key) {
  return KVPPStorageManager::shared()->preferenceValueForKey(key);
}

// Sets the five preferences used below to null before each test, so that a value stored by an
// earlier test does not decide what a page shows.
struct PlayPage : ::testing::Test {
  PlayPage() {
    for (const char* key : {KVPPreferencePlayerWindowMode, KVPPreferencePlayerDragFileClearList,
                            KVPPreferencePlayerRecordEndDuration, KVPPreferencePlayerSliderShowPreview,
                            KVPPreferenceScreenShotPictureSaveMethod}) {
      store(key, pal::Value());
    }
  }
  // Each call makes a separate page. Controls take their state when the view loads, so a test has
  // to store its values before it calls this.
  pal::Ref<KVPreferencePlayViewController> load() {
    auto page = std::make_shared<KVPreferencePlayViewController>();
    // The result is dropped: the call is made to load the view and with it the controls.
    page->view();
    return page;
  }
  static std::vector<bool> onStates(const std::vector<pal::Ref<pal::Button>>& buttons) {
    std::vector<bool> on;
    for (const auto& b : buttons) {
      on.push_back(b->state() == pal::CellState::On);
    }
    return on;
  }
  // The order follows the stored values: the button at position 0, 1 or 2 is the one for mode 0, 1
  // or 2. The expected lists in the tests depend on it.
  static std::vector<pal::Ref<pal::Button>> modes(const KVPreferencePlayViewController& page) {
    return {page.videoAdaptWindowButton(), page.windowAdaptVideoButton(), page.fullSreenButton()};
  }
};

TEST_F(PlayPage, WindowModeSelectsTheRadioWithThatTag) {
  struct Case {
    std::optional<int> mode;
    std::vector<bool> on;
  };
  // An absent mode shows the same radio as 0. The value 5 belongs to no button and leaves all
  // three off, so an unknown value does not fall back to the first.
  const std::vector<Case> cases{{std::nullopt, {true, false, false}},
                                {0, {true, false, false}},
                                {1, {false, true, false}},
                                {2, {false, false, true}},
                                {5, {false, false, false}}};
  for (const auto& c : cases) {
    store(KVPPreferencePlayerWindowMode, c.mode ? pal::Value(*c.mode) : pal::Value());
    auto page = load();
    // The -1 only labels the absent case in a failure message; it is never stored.
    EXPECT_EQ(onStates(modes(*page)), c.on) << (c.mode ? *c.mode : -1);
    EXPECT_EQ(page->fullSreenButton()->tag(), 2);
  }
}

TEST_F(PlayPage, ChoosingAModeStoresItsTagAndLeavesOnlyItOn) {
  store(KVPPreferencePlayerWindowMode, 0);
  auto page = load();
  // Runs the action attached to the button, while the call further down passes a button straight
  // to the handler. Either way the tag of the button decides what is stored: 2 here, 1 there.
  EXPECT_TRUE(page->fullSreenButton()->sendAction());
  EXPECT_EQ(stored(KVPPreferencePlayerWindowMode), pal::Value(2));
  EXPECT_EQ(onStates(modes(*page)), (std::vector<bool>{false, false, true}));
  page->clickWindModeAction(*page->windowAdaptVideoButton());
  EXPECT_EQ(stored(KVPPreferencePlayerWindowMode), pal::Value(1));
}

TEST_F(PlayPage, CheckBoxesShowAndStoreTheirPreferences) {
  struct Box {
    const char* key;
    // A pointer to the page's getter, so that one loop can run the same steps on each box.
    pal::Ref<pal::Button> (KVPreferencePlayViewController::*button)() const;
  };
  const std::vector<Box> boxes{
      {KVPPreferencePlayerDragFileClearList, &KVPreferencePlayViewController::clearListButton},
      {KVPPreferencePlayerRecordEndDuration, &KVPreferencePlayViewController::recordPlayDurationButton},
      {KVPPreferencePlayerSliderShowPreview, &KVPreferencePlayViewController::showPreview},
  };
  for (const auto& box : boxes) {
    // Absent reads NO.
    EXPECT_EQ(((*load()).*box.button)()->state(), pal::CellState::Off) << box.key;
    // Created before the first store in this pass, so it saves what the key reads after the
    // fixture's reset and puts that back when the pass ends.
    platformtest::RestoredPreference restored(box.key);
    store(box.key, true);
    auto page = load();
    auto button = ((*page).*box.button)();
    EXPECT_EQ(button->state(), pal::CellState::On) << box.key;
    // Unticking stores NO at once; ticking again stores YES.
    button->setState(pal::CellState::Off);
    // The action stores the state set just before it: Off gives false, and On below gives true.
    EXPECT_TRUE(button->sendAction());
    EXPECT_EQ(stored(box.key), pal::Value(false)) << box.key;
    button->setState(pal::CellState::On);
    button->sendAction();
    EXPECT_EQ(stored(box.key), pal::Value(true)) << box.key;
  }
}

TEST_F(PlayPage, ControlsCarryTheirReportNames) {
  auto page = load();
  using MZRDataReportResponder::dataReportActionName;
  using MZRDataReportResponder::dataReportActionParentName;
  // Report names are compared as literal text, so a changed label on the page must be changed here
  // too.
  EXPECT_EQ(dataReportActionName(page->view()), std::optional<std::string>("播放"));
  EXPECT_EQ(dataReportActionParentName(page->view()), std::optional<std::string>("偏好设置"));
  EXPECT_EQ(dataReportActionName(page->fullSreenButton()), std::optional<std::string>("自动全屏"));
  // The radio's parent is not the page name checked above but a name of its own, so a report can
  // tell which group the button belongs to.
  EXPECT_EQ(dataReportActionParentName(page->fullSreenButton()),
            std::optional<std::string>("视频文件打开时"));
  EXPECT_EQ(dataReportActionName(page->showPreview()), std::optional<std::string>("进度缩略图"));
}

TEST_F(PlayPage, ScreenshotPageShowsAndStoresTheSaveMethod) {
  struct Case {
    std::optional<int> method;
    bool fileOn;
    bool clipboardOn;
  };
  // Absent reads 0: the clipboard button.
  const std::vector<Case> cases{
      {std::nullopt, false, true}, {0, false, true}, {1, true, false}, {7, false, false}};
  for (const auto& c : cases) {
    store(KVPPreferenceScreenShotPictureSaveMethod, c.method ? pal::Value(*c.method) : pal::Value());
    auto page = std::make_shared<KVPPreferencePictureViewController>();
    page->view();
    EXPECT_EQ(page->saveFileButton()->state() == pal::CellState::On, c.fileOn);
    EXPECT_EQ(page->savePastBoardButton()->state() == pal::CellState::On, c.clipboardOn);
  }
  // The loop ends with 7 stored, so this page starts with neither button on. The file button then
  // stores 1 and the clipboard button 0.
  auto page = std::make_shared<KVPPreferencePictureViewController>();
  page->view();
  page->saveFileButton()->sendAction();
  EXPECT_EQ(stored(KVPPreferenceScreenShotPictureSaveMethod), pal::Value(1));
  EXPECT_EQ(page->savePastBoardButton()->state(), pal::CellState::Off);
  page->savePastBoardButton()->sendAction();
  EXPECT_EQ(stored(KVPPreferenceScreenShotPictureSaveMethod), pal::Value(0));
  EXPECT_EQ(MZRDataReportResponder::dataReportActionName(page->view()), std::optional<std::string>("截图"));
}

}  // namespace
