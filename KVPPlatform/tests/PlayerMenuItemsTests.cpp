// The rows of the player's context menu: ticks and enabled states refreshed from the player when a menu
// opens, and the action or window change each row makes when chosen.

#include <gtest/gtest.h>

#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Common/KVPFileInfoWindowController.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerPlaybackMenuItems.h"
#include "KVPPlatform/tests/ControlElementTestSupport.h"
#include "KVPPlatform/tests/PlayerMenuTestSupport.h"
#include "KVPPlatform/tests/TestDesktop.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/URL.h"
#include "pal/ui/HeadlessOpenPanelBackend.h"
#include "tests/support/TempDir.h"

namespace {

using platformtest::PlayerMenuScene;

// Chooses the row as a click on it would.
void choose(const pal::Ref<KVPPlayerMenuItem>& row) {
  // These assertions sit in a void helper, so a failure returns from here and not from the calling
  // test, which goes on to its own checks. A missing row is caught before it is dereferenced.
  ASSERT_TRUE(row);
  ASSERT_TRUE(row->menuItem()->performAction()) << row->className();
}

// Mode 0 belongs to no row, so no row is ticked in it, while modes 1 to 3 tick exactly the row
// paired with that number.
TEST(PlayerMenuItems, PlayModeRowsTickTheManagersModeAndOnlyChangeAnotherOne) {
  const std::vector<std::pair<const char*, std::uint64_t>> rows{{"KVPPlayerPlayCycleListMenuItem", 2},
                                                                {"KVPPlayerCycleSingleMenuItem", 1},
                                                                {"KVPPlayerCycleRandMenuItem", 3}};
  for (std::uint64_t mode : {0, 1, 2, 3}) {
    PlayerMenuScene scene;
    auto& manager = *scene.context->manager;
    // The mode is set before the submenu opens, because opening is what brings the ticks up to
    // date.
    manager.setPlayMode(mode);
    scene.open("KVPPlayerPlayMenu");
    for (const auto& [name, rowMode] : rows) {
      EXPECT_EQ(scene.find(name)->menuItemView()->selected(), rowMode == mode) << name << " in mode " << mode;
    }
    for (const auto& [name, rowMode] : rows) {
      // The previous choice may have changed the mode, so it is put back and each row is chosen
      // from the mode under test. In mode 2, for example, choosing the row of mode 1 leaves the
      // manager at 1, and the next row would otherwise start from there.
      manager.setPlayMode(mode);
      choose(scene.find(name));
      EXPECT_EQ(manager.playMode(), rowMode) << name;
    }
  }
}

// The rate runs from 0.5 to 2.0, both included. At 2.0 the step up is disabled and at 0.5 the step
// down, while at 1.0 and 1.5 both directions stay open.
TEST(PlayerMenuItems, SpeedRowsFollowTheRateAtItsLimits) {
  struct Case {
    double rate;
    const char* label;
    bool up;
    bool down;
  };
  const std::vector<Case> cases{
      {1.0, "Speed: 1.0X", true, true},
      {1.5, "Speed: 1.5X", true, true},
      {2.0, "Speed: 2.0X", false, true},
      {0.5, "Speed: 0.5X", true, false},
  };
  for (const Case& c : cases) {
    PlayerMenuScene scene;
    scene.player().setProperty(ZNPPlayerRatePropertyKey, c.rate);
    scene.open("KVPPlayerPlayMenu");
    auto label = scene.find("KVPPlayerSpeedValueMenuItem");
    EXPECT_EQ(label->menuItemView()->title(), c.label);
    // The label is a display row, so it stays disabled at all the tested rates, even where both
    // steps are enabled.
    EXPECT_FALSE(label->menuItem()->isEnabled());
    auto up = scene.find("KVPPlayerSpeedAddMenuItem");
    auto down = scene.find("KVPPlayerSpeedSubtractMenuItem");
    // The enabled state is held twice, by the menu item and by the view that draws it. Both are
    // checked, as a row updated in one place would look different from how it behaves.
    EXPECT_EQ(up->menuItem()->isEnabled(), c.up) << c.rate;
    EXPECT_EQ(up->menuItemView()->enable(), c.up) << c.rate;
    EXPECT_EQ(down->menuItem()->isEnabled(), c.down) << c.rate;
    EXPECT_EQ(down->menuItemView()->enable(), c.down) << c.rate;
  }
}

TEST(PlayerMenuItems, SpeedLabelFollowsRateMessagesAndIgnoresOthers) {
  PlayerMenuScene scene;
  auto label = scene.find("KVPPlayerSpeedValueMenuItem");
  // Rows are found by their base type, so the cast reaches the interface through which the
  // player's messages arrive. The raw pointer stays valid as long as label holds the row.
  auto* monitor = dynamic_cast<ZNPPlayerMonitor*>(label.get());
  ASSERT_TRUE(monitor);
  const platformtest::KeyedActor rate(ZNPPlayerRateComponentKey);
  // The player already has the new rate when the volume message comes. A title that still reads
  // 1.0X therefore shows that the row goes by the message's key path and does not read the rate
  // again on an unrelated message.
  scene.player().setProperty(ZNPPlayerRatePropertyKey, 1.2);
  monitor->receivePropertyMessage(
      *ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerVolumePropertyKey, 3), rate);
  EXPECT_EQ(label->menuItemView()->title(), "Speed: 1.0X") << "the normal rate while the player has none";
  monitor->receivePropertyMessage(
      *ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerRatePropertyKey, 1.2), rate);
  EXPECT_EQ(label->menuItemView()->title(), "Speed: 1.2X");
  // From another thread the row changes on the main thread.
  scene.player().setProperty(ZNPPlayerRatePropertyKey, 1.7);
  // The join makes sure the message has been delivered before the title is read. The title is
  // still the old one then, since the change waits in the main run loop until drain() runs it.
  std::thread([&] {
    monitor->receivePropertyMessage(
        *ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(ZNPPlayerRatePropertyKey, 1.7), rate);
  }).join();
  EXPECT_EQ(label->menuItemView()->title(), "Speed: 1.2X");
  PlayerMenuScene::drain();
  EXPECT_EQ(label->menuItemView()->title(), "Speed: 1.7X");
}

// A translated format is used if it holds a single %0.1f and no other conversion; %% is allowed
// and gives a plain percent sign. Formats with %@ or %s, with no rate or with two rates fall back
// to the English title. The check matters because a printf-style call whose conversions do not
// match its arguments has undefined behaviour.
TEST(PlayerMenuItems, SpeedTitleTakesOnlyTheRateConversionFromATranslation) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"Speed: %0.1fX", "Speed: 1.5X"}, {"Vitesse %0.1f× (100%%)", "Vitesse 1.5× (100%)"},
      {"%@ %0.1f", "Speed: 1.5X"},      {"%s", "Speed: 1.5X"},
      {"No rate", "Speed: 1.5X"},       {"%0.1f and %0.1f", "Speed: 1.5X"},
  };
  for (const auto& [format, expected] : cases) {
    EXPECT_EQ(KVPPlayerSpeedValueMenuItem::speedTitle(format, 1.5f), expected) << format;
  }
}

// The rate passes through a float before a tenth is added in double precision. 1.3 becomes about
// 1.29999995, so the step up sends about 1.39999995 and not 1.4.
TEST(PlayerMenuItems, SpeedStepsSendTheSinglePrecisionRatePlusOrMinusATenth) {
  PlayerMenuScene scene;
  scene.player().setProperty(ZNPPlayerRatePropertyKey, 1.3);
  scene.open("KVPPlayerPlayMenu");
  choose(scene.find("KVPPlayerSpeedAddMenuItem"));
  // The scripted player records an action without applying it, so this step also starts from 1.3
  // and not from the rate the step up asked for.
  choose(scene.find("KVPPlayerSpeedSubtractMenuItem"));
  choose(scene.find("KVPPlayerSpeedResetMenuItem"));
  auto sent = scene.player().actions(ZNPPlayerRateActionType);
  ASSERT_EQ(sent.size(), 3u);
  // The expected values take the same float conversion as the row. Computing them from the double
  // 1.3 would give slightly different numbers, and the payloads are compared without a tolerance.
  const double r = static_cast<double>(1.3f);
  EXPECT_EQ(sent[0].payload, pal::Value(r + 0.1));
  EXPECT_EQ(sent[1].payload, pal::Value(r - 0.1));
  EXPECT_EQ(sent[2].payload, pal::Value(1)) << "an integer one";
  EXPECT_EQ(sent[0].source, scene.find("KVPPlayerSpeedAddMenuItem"));
}

// The player's gravity stays the same while the rows are chosen, because sent actions are recorded
// and not applied. With gravity 2 the choices of 1 and 3 are sent and the choice of 2 sends
// nothing, so the expected list is 1, 3.
TEST(PlayerMenuItems, ContentModeRowsTickTheGravityAndSendOnlyAnotherOne) {
  const std::vector<std::pair<const char*, std::uint64_t>> rows{{"KVPPlayerRadioDefaultMenuItem", 1},
                                                                {"KVPPlayerFirstRadioMenuItem", 2},
                                                                {"KVPPlayerSecondRadioMenuItem", 3}};
  for (std::uint64_t gravity : {1, 2, 3}) {
    PlayerMenuScene scene;
    scene.player().setProperty(ZNPPlayerPictureGravityPropertyKey, static_cast<std::int64_t>(gravity));
    scene.open("KVPPlayerScreenMenuItem");
    std::vector<pal::Value> expected;
    for (const auto& [name, rowGravity] : rows) {
      EXPECT_EQ(scene.find(name)->menuItemView()->selected(), rowGravity == gravity) << name;
      choose(scene.find(name));
      if (rowGravity != gravity) {
        expected.push_back(pal::Value(rowGravity));
      }
    }
    std::vector<pal::Value> sent;
    for (const auto& action : scene.player().actions(ZNPPlayerPictureGravityActionType)) {
      sent.push_back(action.payload);
    }
    EXPECT_EQ(sent, expected) << "gravity " << gravity;
  }
}

TEST(PlayerMenuItems, RotationFlipAndEnhanceRowsSendTheirActions) {
  PlayerMenuScene scene;
  const std::vector<std::pair<const char*, const char*>> rows{
      {"KVPPlayerRotateClockwiseMenuItem", ZNPPlayerPictureClockwiseRotationActionType},
      {"KVPPlayerRotateAnticlockwiseMenuItem", ZNPPlayerPictureAntiClockwiseRotationActionType},
      {"KVPPlayerVerticalOverturnMenuItem", ZNPPlayerPictureVerticalFlipActionType},
      {"KVPPlayerHorizontalOverturnMenuItem", ZNPPlayerPictureHorizontalFlipActionType},
  };
  for (const auto& [name, type] : rows) {
    // Clearing first lets the count below stand for this row alone. The actions are then read
    // without a type filter, so an extra action of another type would fail the test as well.
    scene.player().clearActions();
    choose(scene.find(name));
    const auto sent = scene.player().actions();
    ASSERT_EQ(sent.size(), 1u) << name;
    EXPECT_EQ(sent[0].type, type);
    EXPECT_TRUE(sent[0].payload.isNull());
  }
  auto quality = scene.find("KVPPlayerImageQualityMenuItem");
  for (bool on : {false, true}) {
    scene.player().clearActions();
    scene.player().setProperty(ZNPPlayerPicturePerformanceEnhancedPropertyKey, on);
    // The same row object serves both passes, so the submenu has to open again for the tick to
    // follow the property that was just changed.
    scene.open("KVPPlayerScreenMenuItem");
    EXPECT_EQ(quality->menuItemView()->selected(), on);
    choose(quality);
    const auto sent = scene.player().actions(ZNPPlayerPictureEnhanceActionType);
    ASSERT_EQ(sent.size(), 1u);
    // The payload is the wanted state, the opposite of the current one: a player that is not
    // enhanced is sent true, an enhanced one false.
    EXPECT_EQ(sent[0].payload, pal::Value(!on));
  }
}

TEST(PlayerMenuItems, ScreenshotRowSendsTheScreenshotAction) {
  PlayerMenuScene scene;
  // The entry with its video stream is loaded before the submenu opens, so the row's state is
  // refreshed with a picture to capture.
  scene.loadEntry(PlayerMenuScene::oneVideoStream());
  scene.open("KVPPlayerPlayMenu");
  choose(scene.find("KVPPlayerScreenshotMenuItem"));
  const auto sent = scene.player().actions(ZNPPlayerScreenshotActionType);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_TRUE(sent[0].payload.isNull());
}

TEST(PlayerMenuItems, ScreenshotFolderRowRevealsTheStoredFolder) {
  PlayerMenuScene scene;
  // The test desktop has to be in place before the row is chosen, as it records the path to reveal
  // in place of a real file browser.
  InstalledTestDesktop desktop;
  KVPPStorageManager::shared()->setPreferenceValue(pal::Value("/home/me/Shots"),
                                                   KVPPreferenceScreenShotPicturePath);
  choose(scene.find("KVPPlayerScreenshotFinderMenuItem"));
  EXPECT_EQ(desktop->revealedPaths, std::vector<std::string>{"/home/me/Shots"});
}

TEST(PlayerMenuItems, PinRowReadsTheWindowsFlagEachTimeAndFlipsIt) {
  PlayerMenuScene scene;
  auto pin = scene.find("KVPWindowFontMenuItem");
  // The flag is set on the window directly, behind the row's back. The title can be right after
  // opening only if the row reads the window again and keeps no state of its own.
  WindowTop::setFontTop(*scene.window, true);
  scene.open();
  EXPECT_EQ(pin->menuItemView()->title(), localized("Unpin Window"));
  choose(pin);
  EXPECT_FALSE(WindowTop::fontTop(*scene.window));
  scene.open();
  EXPECT_EQ(pin->menuItemView()->title(), localized("Pin Window"));
  // If both keys gave the same text, the title checks above would pass for either state.
  EXPECT_NE(localized("Pin Window"), localized("Unpin Window"));
  choose(pin);
  EXPECT_TRUE(WindowTop::fontTop(*scene.window));
  // Pinning sets the flag and also lifts the window to the floating level.
  EXPECT_EQ(scene.window->level(), KVPScreenWindow::kFloatingWindowLevel);
}

// The title names what a choice would do next, so it is the opposite of the window's state. It is
// refreshed on opening, which is why the menu opens again between the choice and the title check.
TEST(PlayerMenuItems, FullScreenRowTogglesThePlayerWindowAndRetitles) {
  PlayerMenuScene scene;
  auto row = scene.find("KVPEnterFullScreenMenuItem");
  scene.open();
  EXPECT_EQ(row->menuItemView()->title(), "Enter Full Screen");
  choose(row);
  EXPECT_TRUE(WindowTop::isFullScreen(*scene.window));
  scene.open();
  EXPECT_EQ(row->menuItemView()->title(), "Exit Full Screen");
  choose(row);
  EXPECT_FALSE(WindowTop::isFullScreen(*scene.window));
}

// The open panel's backend is global to the process, so it is installed before each test and
// removed afterwards. The fixture object is new for each test, which gives every test an empty
// list of requests.
class PlayerMenuOpenPanel : public ::testing::Test {
 protected:
  void SetUp() override { pal::OpenPanel::setBackend(backend); }
  void TearDown() override { pal::OpenPanel::setBackend(nullptr); }
  std::shared_ptr<pal::HeadlessOpenPanelBackend> backend = std::make_shared<pal::HeadlessOpenPanelBackend>();
};

TEST_F(PlayerMenuOpenPanel, FileOpenShowsTheMediaPanelOnThePlayerWindowAndOpensWhatIsChosen) {
  PlayerMenuScene scene;
  auto& manager = *scene.context->manager;
  // Cancelled, or ended without files: nothing is opened.
  for (auto response : {pal::ModalResponse::Cancel, pal::ModalResponse::OK}) {
    choose(scene.find("KVPPlayerFinderMenuItem"));
    // Choosing the row does not block: the panel stays waiting until the test answers it. A count
    // of one in the second round also shows that the first panel is gone.
    ASSERT_EQ(backend->waitingCount(), 1u);
    EXPECT_EQ(backend->requests().back().parent.lock(), scene.window);
    ASSERT_TRUE(backend->respond(response));
    // The answer is handled through the main run loop, so without draining it the check below
    // could pass before the response had taken effect.
    PlayerMenuScene::drain();
    EXPECT_EQ(manager.currentPlayerItem(), nullptr);
  }
  testsupport::TempDir dir{"menu-open"};
  const std::string film = (dir.path() / "film.mkv").string();
  testsupport::writeFile(dir.path() / "film.mkv", "1");
  choose(scene.find("KVPPlayerFinderMenuItem"));
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {pal::URL::fileURLWithPath(film, false)}));
  PlayerMenuScene::drain();
  // The manager hands out its current item as a more general type, and the cast is needed to reach
  // the media item.
  auto entry = std::dynamic_pointer_cast<ZNPPlayerItem>(manager.currentPlayerItem());
  ASSERT_TRUE(entry);
  ASSERT_TRUE(entry->mediaItem()->URL());
  EXPECT_EQ(entry->mediaItem()->URL()->path(), film);
}

TEST(PlayerMenuItems, MediaInfoWaitsForTheGeneratedInformationThenCentresAFloatingWindow) {
  controltest::ControlStack stack;
  auto& player = stack.player;
  auto& context = stack.context;
  auto window = KVPScreenWindow::make({800, 450});
  // An origin away from zero keeps the centring check below from passing for a window that ignores
  // the player window's position.
  window->setFrameOrigin({100, 200});
  window->makeKeyAndOrderFront();
  context->contentView = std::make_shared<pal::View>(pal::Rect{0, 0, 800, 450});
  window->contentView()->addSubview(context->contentView);
  auto menu = KVPPlayerMenuController::initWithPlayerContext(context);
  // The returned menu is not needed; the call is made before the rows are walked, as in
  // PlayerMenuScene.
  menu->menu();
  pal::Ref<KVPPlayerMenuItem> row;
  for (const auto& item : menu->menuItems()) {
    if (item->className() == "KVPFileInfomationMenuItem") {
      row = item;
    }
  }
  ASSERT_TRUE(row);
  const auto info = KVPFileInfoWindowController::defaultWindow();
  // The information window is shared, so it may still be on screen from earlier use. Closing it
  // makes the later visibility checks start from a hidden window.
  info->window()->close();

  choose(row);  // no entry: nothing
  EXPECT_FALSE(player->lastGenerator);

  // This media has no stream information yet, which sends the row down the path that asks the
  // player for a generator.
  auto media = ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath("/m/clip.mkv", false));
  stack.controller->loadPlayerItem(ZNPPlayerItem::playerItemWithMediaItem(media));
  choose(row);
  ASSERT_TRUE(player->lastGenerator);
  PlayerMenuScene::drain();
  EXPECT_FALSE(info->window()->isOnScreen()) << "not before the information is there";
  // An empty answer is enough: the window waits for the generator to finish, not for particular
  // contents.
  player->lastGenerator->answer({});
  PlayerMenuScene::drain();
  EXPECT_TRUE(info->window()->isOnScreen());
  EXPECT_EQ(info->mediaItem(), media);
  EXPECT_EQ(info->window()->level(), KVPScreenWindow::kFloatingWindowLevel);
  // The two windows differ in size, so their centres are compared and not their origins.
  const pal::Rect outer = window->screenFrame();
  const pal::Rect inner = info->window()->screenFrame();
  EXPECT_DOUBLE_EQ(inner.origin.x + inner.size.width / 2, outer.origin.x + outer.size.width / 2);
  EXPECT_DOUBLE_EQ(inner.origin.y + inner.size.height / 2, outer.origin.y + outer.size.height / 2);

  // Known streams show the window at once.
  info->window()->close();
  // The generator of the earlier choice is dropped, so a null pointer after the next choice means
  // that no new one was requested.
  player->lastGenerator.reset();
  // One entry in the audio list counts as known streams, even with no video information.
  media->setValueForMediaAttributeKey(pal::Value(pal::Array{pal::Value(1)}), kZNPMediaAudioInfosAttributeKey);
  choose(row);
  EXPECT_FALSE(player->lastGenerator);
  EXPECT_TRUE(info->window()->isOnScreen());
}

}  // namespace
