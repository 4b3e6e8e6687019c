// The main menu's actions, each reached as a user reaches it: by choosing the item after its menus opened
// (validation included), by its key in the main window, or, where the menu would refuse, by sending the
// named action through the application's responder chain. The scripted player records what they send.

#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Core/ZNPAudioTrackItem.h"
#include "CocoaZenbarPlayer/Core/ZNPInternalSubtitleItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "KVPBaseKit/Category/UrlParameter.h"
#include "KVPBaseKit/tests/TestRSAKeyPair.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Common/KVPFileInfoWindowController.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/Common/KVPMenuIdentifiers.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Menu/KVPFeedbackRequest.h"
#include "KVPPlatform/GUIs/Player/Opration.h"
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerErrorViewController.h"
#include "KVPPlatform/GUIs/Preferences/KVPAppPreferenceRouter.h"
#include "KVPPlatform/GUIs/Preferences/KVPPreferencesDefaults.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/Subtitle/PlayerSubtitle.h"
#include "KVPPlatform/Subtitle/SubtitleAlert.h"
#include "KVPPlatform/tests/LocalSubtitleTestSupport.h"
#include "KVPPlatform/tests/MainMenuTestSupport.h"
#include "MZRPreferences/MZRPreferenceRouter.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/Crypto.h"
#include "pal/ui/HeadlessOpenPanelBackend.h"
#include "tests/support/TempDir.h"

namespace platformtest {
namespace {

// The flags are passed to press next to a key code. The same code with another flag is another
// command: in these tests code 30 alone raises the speed, while with kOption it delays the
// subtitles.
constexpr unsigned kControl = pal::EventModifierFlagControl;
constexpr unsigned kShift = pal::EventModifierFlagShift;
constexpr unsigned kOption = pal::EventModifierFlagOption;

// googletest builds a new fixture for each test, so the player, playlist and menu in f start
// fresh. The preference storage, the file-information window and the preference router are shared
// by the process, so tests that touch those set or restore them themselves.
class MainMenuActions : public ::testing::Test {
 protected:
  MainMenuActions() {
    // Times are in milliseconds: a 600 s media standing at 10 s. The seek targets in the tests
    // below are worked out from these two numbers.
    f.stack.player->setProperty(ZNPPlayerMediaDurationPropertyKey, 600000);
    f.stack.player->setProperty(ZNPPlayerCurrentTimePropertyKey, 10000);
    // The range's last number is 1000, yet the volume test expects key steps to stop at 200, so
    // the step limit is not read straight from the end of this range.
    f.stack.player->setProperty(
        ZNPPlayerVolumeRangePropertyKey,
        pal::Value(pal::Array{pal::Value(0.0), pal::Value(100.0), pal::Value(1000.0)}));
  }
  ScriptedPlayer& player() { return *f.stack.player; }
  std::vector<SentAction> sent(const std::string& type) { return player().actions(type); }
  // The one action of the type sent since the last clear; fails the test when there is not exactly one.
  SentAction only(const std::string& type) {
    // Works on a copy of the list, so clearing the player's actions afterwards does not affect the
    // action returned.
    auto actions = sent(type);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use googletest's
    // fatal assertions. The test goes on after a wrong count.
    EXPECT_EQ(actions.size(), 1u) << type;
    // back() on an empty vector is undefined, so a missing action yields a default one and the
    // caller's next check fails normally. With several actions the latest is returned.
    return actions.empty() ? SentAction{} : actions.back();
  }
  // The two flags tell whether the entry has video and audio; the audio-only entry further down
  // passes false, true. Tests that need the entry itself call addEntry and play separately.
  void playVideo() { f.play(f.addEntry("v.mkv", true, true)); }

  // A member, so it is fully built before the constructor body above sets the player's properties.
  MainMenuFixture f;
};

TEST_F(MainMenuActions, PlayPauseFollowsThePlayerAndItsKeyIsSpace) {
  playVideo();
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackTogglePlay));
  // Still "Pause" after the choice: the scripted player records the action but does not act on it,
  // so it goes on reporting that it plays.
  EXPECT_EQ(f.item(MenuIdentifierPlaybackTogglePlay)->title(), "Pause");
  only(ZNPPlayerPauseActionType);
  // The action names its sender, here the host's controller object, so the player can tell where a
  // command came from.
  EXPECT_EQ(sent(ZNPPlayerPauseActionType).back().source, f.host->controllerObject);
  // Playing and status are separate properties, and the test moves both by hand to stand for a
  // player that has carried out the pause.
  player().setProperty(ZNPPlayerIsPlayingPropertyKey, false);
  player().setProperty(ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Paused));
  f.press(49, 0);
  only(ZNPPlayerPlayActionType);
  EXPECT_EQ(f.item(MenuIdentifierPlaybackTogglePlay)->title(), "Play");
}

TEST_F(MainMenuActions, NothingLoadedRefusesTheMenuAndKeysButTheActionItselfSendsPlay) {
  // The file-information window is the application's one; an earlier case in this process may have shown it.
  if (auto shown = KVPFileInfoWindowController::defaultWindow()->window()) {
    shown->close();
  }
  // choose gives false when validation leaves the item disabled, which is how a refusal by the
  // menu is told from an action that ran without effect.
  EXPECT_FALSE(f.choose(MenuIdentifierPlaybackTogglePlay));
  f.press(49, 0);
  f.press(124, 0);
  f.press(126, 0);
  // Covers the menu choice and the three key presses together: with nothing loaded, none of them
  // may send an action of whatever type.
  EXPECT_TRUE(player().actions().empty());
  // Sent by name, the action asks the player, which answers not playing.
  EXPECT_TRUE(f.app->sendAction("togglePlayAction:", nullptr, nullptr));
  only(ZNPPlayerPlayActionType);
  // File information with no entry shows nothing.
  EXPECT_TRUE(f.app->sendAction("showFileInfomationAction:", nullptr, nullptr));
  // The window may not have been made at all, so it is tested for null before isOnScreen is asked.
  // Either state counts as nothing shown.
  EXPECT_FALSE(KVPFileInfoWindowController::defaultWindow()->window() &&
               KVPFileInfoWindowController::defaultWindow()->window()->isOnScreen());
}

TEST_F(MainMenuActions, SeekStepsAddUpAndStopAtTheEnds) {
  playVideo();
  struct Case {
    const char* identifier;
    std::uint16_t key;
    unsigned modifiers;
    std::int64_t target;  // from 10 s, in a 600 s media
  };
  // A step back that passes the start gives 0: 10 s less 30 s would be -20 s, and 10 s less 5
  // minutes would be -290 s. The forward steps stay inside the media, as in 10 s + 300 s = 310 s.
  const Case cases[] = {
      {MenuIdentifierPlaybackForword, 124, 0, 15000},
      {MenuIdentifierPlaybackBackword, 123, 0, 5000},
      {MenuIdentifierPlaybackForword30Seconds, 124, kOption, 40000},
      {MenuIdentifierPlaybackBackword30Seconds, 123, kOption, 0},
      {MenuIdentifierPlaybackForword5Minutes, 124, kControl, 310000},
      {MenuIdentifierPlaybackBackword5Minutes, 123, kControl, 0},
  };
  // Each case must start from the reported 10 s. If the pending target of the first case (15000)
  // were still in force, the second would step back to 10000 instead of the expected 5000.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.identifier);
    // A fresh pending target: the last seek is too long ago.
    Opration::setSeekPlayDate(*f.stack.controller, 0);
    player().clearActions();
    f.press(c.key, c.modifiers);
    EXPECT_EQ(only(ZNPPlayerSeekActionType).payload.intValue(), c.target);
  }
  // Two quick presses add up from the pending target, not from the reported time.
  Opration::setSeekPlayDate(*f.stack.controller, 0);
  player().clearActions();
  // The first choice asks for 10000 + 5000 = 15000. The reported time is still 10000, so a second
  // step taken from it would repeat 15000; starting from the pending target gives 20000.
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackForword));
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackForword));
  ASSERT_EQ(sent(ZNPPlayerSeekActionType).size(), 2u);
  EXPECT_EQ(sent(ZNPPlayerSeekActionType).back().payload.intValue(), 20000);
  // The end of the media stops a long step.
  player().setProperty(ZNPPlayerCurrentTimePropertyKey, 590000);
  Opration::setSeekPlayDate(*f.stack.controller, 0);
  player().clearActions();
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackForword5Minutes));
  // 590000 + 300000 = 890000 lies past the duration, so the target is cut to 600000, the end
  // itself.
  EXPECT_EQ(only(ZNPPlayerSeekActionType).payload.intValue(), 600000);
}

TEST_F(MainMenuActions, NextAndPreviousLoadTheNeighbourOnlyWhenThereIsOne) {
  auto first = f.addEntry("1.mkv", true, true);
  f.play(first);
  EXPECT_FALSE(f.choose(MenuIdentifierPlaybackPlayNext));  // a single entry has no next
  // The action finds a responder and so returns true, although there is nothing to move to. The
  // return value tells that the action was delivered, not that it changed the entry.
  EXPECT_TRUE(f.app->sendAction("playNextAciton:", nullptr, nullptr));
  EXPECT_EQ(f.stack.manager->currentPlayerItem(), first);
  // Adding the entry while the first one plays is enough to enable the item: choose opens the
  // menus again, so validation sees the longer playlist.
  auto second = f.addEntry("2.mkv", true, true);
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackPlayNext));
  EXPECT_EQ(f.stack.manager->currentPlayerItem(), second);
  // With two entries, going back from the second must land on the first, which also shows that the
  // earlier step moved the position and not just the loaded entry.
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackPlayLast));
  EXPECT_EQ(f.stack.manager->currentPlayerItem(), first);
}

TEST_F(MainMenuActions, LoopModesAreMarkedAndChoosingTheModeInForceChangesNothing) {
  // Joins the titles in menu order, with a star after a marked one, so a single comparison checks
  // the order, the wording and that no second mode is marked.
  auto describe = [&] {
    std::string marks;
    for (const auto& item : f.submenu(MenuIdentifierPlaybackLoop)->items()) {
      marks += item->title() + (item->state() == pal::ControlState::On ? "*" : "") + " ";
    }
    return marks;
  };
  // Opening the menus brings the marks up to date, so it comes before each reading of them.
  f.openAll();
  EXPECT_EQ(describe(), "Playlist Loop Repeat Once Shuffle ");  // sequential: nothing marked
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackLoopRandom));
  // The mode numbers do not follow the menu's order: repeat once is 1, playlist loop is 2 and
  // shuffle is 3.
  EXPECT_EQ(f.stack.manager->playMode(), 3u);
  f.openAll();
  EXPECT_EQ(describe(), "Playlist Loop Repeat Once Shuffle* ");
  int changes = 0;
  // Added after shuffle was set, so only later changes count. The counter is declared before the
  // token and is therefore destroyed after it, which keeps the reference in the callback valid
  // while the token exists.
  auto token = f.stack.manager->addObserver("playMode", 0, [&](const auto&...) { ++changes; });
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackLoopRandom));
  // Checked before the next choice, which does change the mode and would raise the counter.
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackLoopSignle));
  EXPECT_EQ(f.stack.manager->playMode(), 1u);
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackLoopList));
  EXPECT_EQ(f.stack.manager->playMode(), 2u);
}

TEST_F(MainMenuActions, RateStepsStayWithinHalfAndDoubleAndResetSendsOne) {
  playVideo();
  struct Case {
    double rate;
    const char* action;
    double sent;
  };
  // A step is 0.1 and the result is held between 0.5 and 2.0. An action sent by name still sends a
  // rate at the limit: 2.0 + 0.1 is cut to 2.0 and sent, not dropped. Reset sends 1.0 whatever the
  // rate was.
  const Case cases[] = {
      {1.0, "increasePlaybackSpeedAction:", 1.1}, {1.9, "increasePlaybackSpeedAction:", 2.0},
      {2.0, "increasePlaybackSpeedAction:", 2.0}, {0.5, "decreasePlaybackSpeedAction:", 0.5},
      {0.6, "decreasePlaybackSpeedAction:", 0.5}, {1.5, "resetPlaybackSpeedAction:", 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.rate));
    // The rate is set as a float, and 1.9 or 0.6 has no exact float value, so the sum is off by a
    // tiny amount. That is why the sent rate is compared with a tolerance.
    player().setProperty(ZNPPlayerRatePropertyKey, static_cast<float>(c.rate));
    player().clearActions();
    EXPECT_TRUE(f.app->sendAction(c.action, nullptr, nullptr));
    const auto rate = only(ZNPPlayerRateActionType);
    // Whole rates such as 2.0 and 1.0 must be sent as doubles too, not as integers.
    EXPECT_TRUE(rate.payload.isDouble());
    EXPECT_NEAR(rate.payload.doubleValue(), c.sent, 1e-6);
  }
  // At the limits the menu and the keys refuse the step; the display shows one decimal.
  player().setProperty(ZNPPlayerRatePropertyKey, 2.0f);
  player().clearActions();
  EXPECT_FALSE(f.choose(MenuIdentifierPlaybackSpeedIncrease));
  f.press(30, 0);
  EXPECT_TRUE(sent(ZNPPlayerRateActionType).empty());
  EXPECT_EQ(f.item(MenuIdentifierPlaybackSpeed)->title(), "Speed: 2.0X");
  f.press(33, 0);
  // One step down from 2.0. Nothing was cleared since the refused increase, so the exact count of
  // one also confirms that the refusal sent no rate.
  EXPECT_NEAR(only(ZNPPlayerRateActionType).payload.doubleValue(), 1.9, 1e-6);
  player().setProperty(ZNPPlayerRatePropertyKey, 0.5f);
  // The lower limit mirrors the upper one: at 0.5 the decrease is refused while the increase stays
  // available.
  EXPECT_FALSE(f.choose(MenuIdentifierPlaybackSpeedDecrease));
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackSpeedIncrease));
}

TEST_F(MainMenuActions, PictureActionsSendTheirTypesAndBrightnessStaysInRange) {
  playVideo();
  // These commands carry no value that the test checks, so the type and the source are compared;
  // one loop covers them.
  const std::pair<const char*, const char*> plain[] = {
      {MenuIdentifierPlayScreenClockRotate, ZNPPlayerPictureClockwiseRotationActionType},
      {MenuIdentifierPlayScreenAnticlockRotate, ZNPPlayerPictureAntiClockwiseRotationActionType},
      {MenuIdentifierPlayScreenVerticalFlip, ZNPPlayerPictureVerticalFlipActionType},
      {MenuIdentifierPlayScreenHorizeontalFlip, ZNPPlayerPictureHorizontalFlipActionType},
      {MenuIdentifierPlaybackScreenshot, ZNPPlayerScreenshotActionType},
  };
  // Clearing before each choice keeps the count of one meaningful, since the list otherwise grows
  // over the whole test.
  for (const auto& [identifier, type] : plain) {
    player().clearActions();
    EXPECT_TRUE(f.choose(identifier)) << identifier;
    EXPECT_EQ(only(type).source, f.host->controllerObject) << identifier;
  }
  // The payload is the gravity number itself, 1 to 3, and the same numbers come back in the
  // player's gravity property, which the mark is read from.
  const std::pair<const char*, std::int64_t> gravities[] = {{MenuIdentifierPlayScreenGravityDefault, 1},
                                                            {MenuIdentifierPlayScreenGravityAspect, 2},
                                                            {MenuIdentifierPlayScreenGravityResize, 3}};
  for (const auto& [identifier, gravity] : gravities) {
    player().clearActions();
    EXPECT_TRUE(f.choose(identifier));
    EXPECT_EQ(only(ZNPPlayerPictureGravityActionType).payload.intValue(), gravity);
  }
  // The gravity in force is the one marked.
  player().setProperty(ZNPPlayerPictureGravityPropertyKey, 2);
  // The mark follows what the player reports, not the last item chosen: the last choice above was
  // the resize gravity (3), yet 2 is the one marked.
  EXPECT_EQ(f.item(MenuIdentifierPlayScreenGravityAspect)->state(), pal::ControlState::On);
  EXPECT_EQ(f.item(MenuIdentifierPlayScreenGravityDefault)->state(), pal::ControlState::Off);
  struct Step {
    std::int64_t from;
    const char* identifier;
    double sent;
  };
  // A step is 20 and the range is -100 to 100: 0 + 20 = 20, 95 + 20 = 115 is cut to 100, and -90 -
  // 20 = -110 is cut to -100.
  const Step steps[] = {{0, MenuIdentifierPlayScreenLightnessIncrease, 20},
                        {95, MenuIdentifierPlayScreenLightnessIncrease, 100},
                        {-90, MenuIdentifierPlayScreenLightnessDecrease, -100}};
  for (const Step& s : steps) {
    player().setProperty(ZNPPlayerPictureBrightnessPropertyKey, s.from);
    player().clearActions();
    EXPECT_TRUE(f.choose(s.identifier));
    EXPECT_DOUBLE_EQ(only(ZNPPlayerPictureBrightnessActionType).payload.doubleValue(), s.sent);
  }
  player().setProperty(ZNPPlayerPicturePerformanceEnhancedPropertyKey, true);
  EXPECT_EQ(f.item(MenuIdentifierPlayScreenAutoEnhance)->state(), pal::ControlState::On);
  player().clearActions();
  EXPECT_TRUE(f.choose(MenuIdentifierPlayScreenAutoEnhance));
  // Enhancement is reported as on, so choosing the item asks for the opposite. Comparing with an
  // optional matters: an empty optional is not equal to false, so a payload without a bool fails.
  EXPECT_EQ(only(ZNPPlayerPictureEnhanceActionType).payload.asBool(), std::optional<bool>(false));
}

TEST_F(MainMenuActions, VolumeStepsAreClampedAndMuteToggles) {
  playVideo();
  struct Case {
    double volume;
    std::uint16_t key;
    double sent;
  };
  // A step is 5 within 0 to 200: 198 + 5 = 203 is cut to 200, and 3 - 5 = -2 is cut to 0. At
  // either limit the key still sends the unchanged volume, unlike the speed keys, which are
  // refused there.
  const Case cases[] = {{50, 126, 55}, {198, 126, 200}, {200, 126, 200}, {3, 125, 0}, {0, 125, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.volume);
    player().setProperty(ZNPPlayerVolumePropertyKey, c.volume);
    player().clearActions();
    f.press(c.key, 0);
    EXPECT_DOUBLE_EQ(only(ZNPPlayerVolumeActionType).payload.doubleValue(), c.sent);
  }
  player().setProperty(ZNPPlayerVolumePropertyKey, 55.4);
  // The title shows a whole percentage, so 55.4 reads as 55.
  EXPECT_EQ(f.item(MenuIdentifierPlayAudioCurrentValue)->title(), "Volume: 55%");
  player().clearActions();
  f.press(46, kControl | kShift);
  // The payload is the wanted state, not a bare toggle, so the player needs no knowledge of what
  // the menu showed.
  EXPECT_EQ(only(ZNPPlayerMuteActionType).payload.asBool(), std::optional<bool>(true));
  // The scripted player does not mute itself, so the new state is set by hand before the title is
  // read.
  player().setProperty(ZNPPlayerMutedPropertyKey, true);
  EXPECT_EQ(f.item(MenuIdentifierPlayAudioMuteToggle)->title(), "Unmute");
}

pal::Array tracks(int count) {
  pal::Array list;
  for (int i = 0; i < count; ++i) {
    // The items are separate objects with the same description, so a test can tell the tracks
    // apart by their position only.
    list.push_back(pal::Value(std::make_shared<ZNPAudioTrackItem>("language:eng")));
  }
  return list;
}

TEST_F(MainMenuActions, AudioTrackListIsRebuiltAndChoosingATrackSwitchesAndRemembersIt) {
  auto entry = f.addEntry("v.mkv", true, true);
  // Not prepared yet: one disabled, marked row, whatever the player lists.
  player().setProperty(ZNPPlayerAudioTrackItemsPropertyKey, tracks(2));
  f.openAll();
  // The submenu is fetched once and read after each later opening: its rows are replaced, but the
  // menu object stays the same.
  auto channels = f.submenu(MenuIdentifierPlayAudioChannel);
  // Fatal on purpose: the lines after it index the rows, which would read past the end of a
  // shorter list.
  ASSERT_EQ(channels->numberOfItems(), 1u);
  EXPECT_EQ(channels->items()[0]->title(),
            pal::Bundle::mainBundle()->localizedString("no available audiotrack", "", ""));
  EXPECT_FALSE(channels->items()[0]->isEnabled());
  EXPECT_EQ(channels->items()[0]->state(), pal::ControlState::On);
  // Same track list as before. What changes the menu from one placeholder row to two real rows is
  // that the entry now plays.
  f.play(entry);
  player().setProperty(ZNPPlayerCurrentAudioTrackIndexPropertyKey, 0);
  f.openAll();
  ASSERT_EQ(channels->numberOfItems(), 2u);
  EXPECT_EQ(channels->items()[0]->state(), pal::ControlState::On);
  EXPECT_TRUE(channels->items()[1]->performAction());
  EXPECT_EQ(only(ZNPPlayerAudioTrackSwitchingActionType).payload.intValue(), 1);
  // The choice is stored with the entry as well as sent, so it belongs to this entry and not to
  // the player's current state.
  EXPECT_EQ(PlayAttributes::selectedAudioTrackIndex(*entry), 1);
  // The mark has moved without the menus opening again and without the test changing the player's
  // track index, so the action itself updates the rows.
  EXPECT_EQ(channels->items()[0]->state(), pal::ControlState::Off);
  EXPECT_EQ(channels->items()[1]->state(), pal::ControlState::On);
  // The marked track again still switches and remembers.
  player().clearActions();
  EXPECT_TRUE(channels->items()[1]->performAction());
  only(ZNPPlayerAudioTrackSwitchingActionType);
  // A single track: its own name, disabled and marked.
  player().setProperty(ZNPPlayerAudioTrackItemsPropertyKey, tracks(1));
  f.openAll();
  ASSERT_EQ(channels->numberOfItems(), 1u);
  // With one track the row is disabled and marked like the placeholder, so the title is what tells
  // the two situations apart.
  EXPECT_NE(channels->items()[0]->title(), "no available audiotrack");
  EXPECT_FALSE(channels->items()[0]->isEnabled());
}

TEST_F(MainMenuActions, SubtitleListNamesEmbeddedStreamsAndSwitchesOrTurnsOff) {
  playVideo();
  pal::Array list;
  // Both streams have an empty name and the same language, and differ only in their identifier, so
  // the menu has to make up names by position.
  for (const char* id : {"s1", "s2"}) {
    list.push_back(pal::Value(ZNPInternalSubtitleItem::itemWithName("", "en", std::string(id))));
  }
  player().setProperty(ZNPPlayerInternalSubtitlesPropertyKey, list);
  // Set before the menus open, since the rows are read right after the opening below.
  PlayerSubtitle::setReadyForSubtitle(*f.stack.controller, true);
  f.openAll();
  auto captions = f.submenu(MenuIdentifierPlayCaptionList);
  std::vector<std::string> rows;
  // The mark is folded into the row's text, so the comparison also proves that no embedded stream
  // is marked yet.
  for (const auto& item : captions->items()) {
    rows.push_back(item->title() + (item->state() == pal::ControlState::On ? " *" : ""));
  }
  // Unnamed streams are numbered from 1 in list order. The last row turns subtitles off and is
  // marked while the player reports no current subtitle.
  EXPECT_EQ(rows, (std::vector<std::string>{"(内嵌)字幕 1", "(内嵌)字幕 2", "No subtitle *"}));
  EXPECT_TRUE(captions->items()[1]->performAction());
  EXPECT_EQ(sent(ZNPPlayerLoadSubtitleActionType).size(), 1u);
  // "No subtitle" turns subtitles off even when none is in use.
  EXPECT_TRUE(f.choose(MenuIdentifierPlayCaptionNone));
  EXPECT_EQ(sent(ZNPPlayerUnloadSubtitleActionType).size(), 1u);
  // The subtitle in use is marked, and choosing it again does nothing.
  player().setProperty(ZNPPlayerCurrentSubtitlePropertyKey, list[0]);
  f.openAll();
  EXPECT_EQ(captions->items()[0]->state(), pal::ControlState::On);
  EXPECT_EQ(captions->items()[2]->state(), pal::ControlState::Off);
  player().clearActions();
  EXPECT_TRUE(captions->items()[0]->performAction());
  // Looks at actions of every type: choosing the subtitle in use must neither load it again nor
  // unload it.
  EXPECT_TRUE(player().actions().empty());
  // With no entry the choice does nothing.
  f.stack.controller->loadPlayerItem(nullptr);
  // Cleared after the entry is removed, so whatever the removal itself sends is not counted.
  player().clearActions();
  // The row is passed as the sender because the action learns from it which subtitle was chosen.
  EXPECT_TRUE(f.app->sendAction("didChangeSubtitleItem:", nullptr, captions->items()[1].get()));
  EXPECT_TRUE(sent(ZNPPlayerLoadSubtitleActionType).empty());
}

TEST_F(MainMenuActions, SubtitleDelayStepsAddUpAndResetStoresZero) {
  auto entry = f.addEntry("v.mkv", true, true);
  f.play(entry);
  // Each step adds 0.1 s to the offset in force, so three steps give 0.1, 0.2 and 0.3.
  const double expected[] = {0.1, 0.2, 0.3};
  for (double offset : expected) {
    player().clearActions();
    EXPECT_TRUE(f.app->sendAction("captionForwordAction:", nullptr, nullptr));
    const auto action = only(ZNPPlayerSyncSubtitleActionType);
    EXPECT_NEAR(action.payload.doubleValue(), offset, 1e-6);
    // The player keeps the offset it applied.
    player().setProperty(ZNPPlayerSubtitleOffsetPropertyKey, action.payload);
  }
  // The shifted offset is also kept in the entry's attributes, so the entry holds the sum and not
  // the last step. Repeated adding of 0.1 is not exact, hence the tolerance.
  EXPECT_NEAR(
      entry->valueForPlayerItemAttributeKey(PlayerItemAttributesSubtitleSynchronization).doubleValue(), 0.3,
      1e-6);
  player().clearActions();
  EXPECT_TRUE(f.app->sendAction("resetCaptionSynchronizationAction:", nullptr, nullptr));
  // The reset sends an integer zero to the player but stores a double zero with the entry, so each
  // is read through its own type.
  EXPECT_EQ(only(ZNPPlayerSyncSubtitleActionType).payload.asInteger(), std::optional<std::int64_t>(0));
  EXPECT_EQ(entry->valueForPlayerItemAttributeKey(PlayerItemAttributesSubtitleSynchronization).asDouble(),
            std::optional<double>(0.0));
  // A player that reports no offset counts as zero: one step back then gives -0.1.
  player().setProperty(ZNPPlayerSubtitleOffsetPropertyKey, pal::Value());
  player().clearActions();
  EXPECT_TRUE(f.app->sendAction("captionBackwordAction:", nullptr, nullptr));
  EXPECT_NEAR(only(ZNPPlayerSyncSubtitleActionType).payload.doubleValue(), -0.1, 1e-6);
  // The audio-delay and marked-loop actions exist and change nothing.
  player().clearActions();
  // sendAction returns true only if something handles the name, so this keeps the names answered
  // while the empty action list shows that the player is not involved.
  for (const char* action :
       {"audioForwardAction:", "audioBackwordAction:", "resetAudioSynchronizationAction:",
        "setLoopPlaybackStartingAction:", "setLoopPlaybackEndingAction:", "cancelLoopPlaybackAction:"}) {
    EXPECT_TRUE(f.app->sendAction(action, nullptr, nullptr)) << action;
  }
  EXPECT_TRUE(player().actions().empty());
}

TEST_F(MainMenuActions, SubtitleDelayItemsShowTheEntrysOffsetAndTheirKeysShiftIt) {
  // Fetches the item anew on each call, so the title reflects the state at that moment.
  const auto title = [this](std::string_view identifier) { return f.item(identifier)->title(); };
  // Expected titles pass through the same bundle lookup as the menu's, so the test does not depend
  // on the language in use.
  const auto text = [](std::string_view key) {
    return pal::Bundle::mainBundle()->localizedString(key, "", "");
  };
  // An audio-only entry has no subtitles to shift: the menu and the keys refuse.
  f.play(f.addEntry("a.mp3", false, true));
  EXPECT_FALSE(f.choose(MenuIdentifierPlayCaptionSynchronizationIncrease));
  f.press(30, kOption);
  f.press(42, kOption);
  EXPECT_TRUE(sent(ZNPPlayerSyncSubtitleActionType).empty());

  auto entry = f.addEntry("v.mkv", true, true);
  f.play(entry);
  // The title is put together from a label, the offset with two decimals and a unit, of which the
  // label and the unit are translated separately.
  EXPECT_EQ(title(MenuIdentifierPlayCaptionSynchronization), text("字幕同步：") + "0.00" + text("秒"));
  EXPECT_EQ(title(MenuIdentifierPlayCaptionSynchronizationIncrease), text("字幕同步：+0.1秒"));
  EXPECT_EQ(title(MenuIdentifierPlayCaptionSynchronizationDecrease), text("字幕同步：-0.1秒"));
  EXPECT_EQ(title(MenuIdentifierPlayCaptionSynchronizationReset), text("重置字幕同步"));
  // Option with the speed keys: later, earlier, back to none.
  struct Case {
    std::uint16_t key;
    double sent;
    const char* shown;
  };
  // The cases are one running sequence from 0 and must stay in order: up to 0.1 and 0.2, down to
  // 0.1, 0.0 and -0.1, then reset to 0.0. Since the text is compared exactly, a rounding remainder
  // shown as "-0.00" would fail.
  const Case cases[] = {{30, 0.1, "0.10"}, {30, 0.2, "0.20"},   {33, 0.1, "0.10"},
                        {33, 0.0, "0.00"}, {33, -0.1, "-0.10"}, {42, 0.0, "0.00"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    player().clearActions();
    f.press(c.key, kOption);
    const auto action = only(ZNPPlayerSyncSubtitleActionType);
    EXPECT_NEAR(action.payload.doubleValue(), c.sent, 1e-6);
    // Puts the sent offset back as the player's state, so the title and the next case continue
    // from it.
    player().setProperty(ZNPPlayerSubtitleOffsetPropertyKey, action.payload);
    EXPECT_EQ(title(MenuIdentifierPlayCaptionSynchronization), text("字幕同步：") + c.shown + text("秒"));
  }
  // The speed keys without Option still change the speed only.
  player().clearActions();
  f.press(30, 0);
  EXPECT_TRUE(sent(ZNPPlayerSyncSubtitleActionType).empty());
  EXPECT_EQ(sent(ZNPPlayerRateActionType).size(), 1u);
}

TEST_F(MainMenuActions, StopAndPlaylistReachTheContentControllerFirst) {
  playVideo();
  // Stop goes by key and the playlist by menu choice, so both routes are seen to end at the
  // content controller.
  f.press(47, kControl);
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackOpenPlayList));
  // The whole list is compared, which fixes the order and rules out a second delivery of either
  // command.
  EXPECT_EQ(f.content->performed, (std::vector<std::string>{"stopPlay:", "togglePlaylist:"}));
}

TEST_F(MainMenuActions, IncognitoTogglesThePreferenceAndClearsRecentsOnlyWhenSwitchedOn) {
  // The storage is shared by the process, so the starting state is set explicitly instead of
  // relying on what an earlier test left.
  KVPPStorageManager::shared()->setPreferenceValue(pal::Value(false), KVPPreferenceIncognitoState);
  f.host->recents = {pal::URL::fileURLWithPath("/m/a.mkv", false)};
  f.openAll();
  EXPECT_EQ(f.submenu(MenuIdentifierFileRecent)->numberOfItems(), 3u);  // the file, a separator, Clear
  EXPECT_EQ(f.item(MenuIdentifierIncognitoToggle)->title(), "Enter Incognito Mode");
  f.press(45, kControl | kShift);
  EXPECT_TRUE(KVPMainMenu::incognitoState());
  // Entering the mode clears the recents once; the same count after leaving it shows that
  // switching off does not clear again.
  EXPECT_EQ(f.host->recentClears, 1);
  EXPECT_EQ(f.item(MenuIdentifierIncognitoToggle)->title(), "Exit Incognito Mode");
  // With the recents gone the file and the separator disappear, and one row remains of three.
  EXPECT_EQ(f.submenu(MenuIdentifierFileRecent)->numberOfItems(), 1u);
  EXPECT_TRUE(f.choose(MenuIdentifierIncognitoToggle));
  EXPECT_FALSE(KVPMainMenu::incognitoState());
  EXPECT_EQ(f.host->recentClears, 1);
}

TEST_F(MainMenuActions, RecentDocumentOpensIntoThePlaylist) {
  f.host->recents = {pal::URL::fileURLWithPath("/m/recent.mkv", false)};
  // Fetched before the menus open; its rows are read only after the opening has filled it from the
  // host's recents.
  auto recent = f.submenu(MenuIdentifierFileRecent);
  f.openAll();
  ASSERT_GE(recent->numberOfItems(), 1u);
  // The row shows the file name without its folder.
  EXPECT_EQ(recent->items()[0]->title(), "recent.mkv");
  EXPECT_TRUE(recent->items()[0]->performAction());
  EXPECT_EQ(f.stack.manager->playlist()->count(), 1u);
}

TEST_F(MainMenuActions, PinFollowsTheMainWindowAndIsDisabledWhileItIsNotShown) {
  // The window starts unpinned, so the first press pins it and the menu choice that follows undoes
  // that.
  f.press(17, kControl);
  EXPECT_TRUE(WindowTop::fontTop(*f.host->window));
  EXPECT_EQ(f.item(MenuIdentifierWindowFront)->title(),
            pal::Bundle::mainBundle()->localizedString("Unpin Window", "", ""));
  EXPECT_TRUE(f.choose(MenuIdentifierWindowFront));
  EXPECT_FALSE(WindowTop::fontTop(*f.host->window));
  f.host->window->performMiniaturize();
  // Refused while the window is miniaturized, and the check after it confirms that the refused
  // choice left the pin as it was.
  EXPECT_FALSE(f.choose(MenuIdentifierWindowFront));
  EXPECT_FALSE(WindowTop::fontTop(*f.host->window));
}

TEST_F(MainMenuActions, ScreenshotFolderOpensTheStoredFolderOnly) {
  // An empty value removes a folder that an earlier test may have stored. The item is still
  // enabled then: the choice runs and opens nothing.
  KVPPStorageManager::shared()->setPreferenceValue(pal::Value(), KVPPreferenceScreenShotPicturePath);
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackScreenshotFolder));
  EXPECT_TRUE(f.opened.empty());
  KVPPStorageManager::shared()->setPreferenceValue(pal::Value("/tmp/shots"),
                                                   KVPPreferenceScreenShotPicturePath);
  EXPECT_TRUE(f.choose(MenuIdentifierPlaybackScreenshotFolder));
  // The stored path is plain text; it is opened as a file URL that ends in a slash, marking it as
  // a directory.
  EXPECT_EQ(f.opened, std::vector<std::string>{"file:///tmp/shots/"});
}

TEST_F(MainMenuActions, WebSiteNeedsAnHttpsSettingAndHostCommandsReachTheHost) {
  // The repository's information list sets no web site: nothing is opened.
  EXPECT_TRUE(f.choose(MenuIdentifierHelpOfficialWebsite));
  EXPECT_TRUE(f.opened.empty());
  EXPECT_TRUE(f.choose(MenuIdentifierProductCheckUpdate));
  f.press(12, kControl);
  EXPECT_EQ(f.host->updateChecks, 1);
  // The host only counts the request to quit, which lets the test go on after it.
  EXPECT_EQ(f.host->terminations, 1);
  // Without a feedback service no page is shown (the log upload still starts).
  EXPECT_TRUE(f.choose(MenuIdentifierHelpFeedback));
  EXPECT_TRUE(f.host->feedbackPages.empty());
}

// The repository's information list sets no web site, feedback service or log upload service: each Help
// command says so in a notice rather than doing nothing.
TEST_F(MainMenuActions, HelpCommandsWithoutTheirServiceSaySoInANotice) {
  struct Case {
    const char* identifier;
    const char* message;
    const char* information;
  };
  // The log upload has to stay last: the checks after the loop read the last notice and expect it
  // to be that one.
  const Case cases[] = {
      {MenuIdentifierHelpOfficialWebsite, KVPMainMenu::kNoOfficialSiteKey,
       KVPMainMenu::kNoOfficialSiteInformationKey},
      {MenuIdentifierHelpFeedback, KVPMainMenu::kNoFeedbackServiceKey,
       KVPMainMenu::kNoFeedbackServiceInformationKey},
      {MenuIdentifierHelpUploadLog, KVPMainMenu::kNoLogUploadKey, KVPMainMenu::kNoLogUploadInformationKey},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.identifier);
    // Each command is judged by its own notice, so those of the case before are dropped first.
    f.host->notices.clear();
    EXPECT_TRUE(f.choose(c.identifier));
    ASSERT_EQ(f.host->notices.size(), 1u);
    // The message is compared in its translated form, so the test holds in whichever language the
    // bundle supplies.
    EXPECT_EQ(f.host->notices[0].message, localized(c.message));
    EXPECT_FALSE(f.host->notices[0].information.empty());
    EXPECT_NE(f.host->notices[0].information, c.information);  // a text, not its key
  }
  // The log upload's notice names the folder where the packed logs are.
  EXPECT_NE(f.host->notices.back().information.find(KVPMainMenu::logArchiveFolder()), std::string::npos)
      << f.host->notices.back().information;
  // The folder must have replaced the placeholder in the translated text, not merely been added to
  // it.
  EXPECT_EQ(f.host->notices.back().information.find("%@"), std::string::npos);
  EXPECT_TRUE(f.opened.empty());
  EXPECT_TRUE(f.host->feedbackPages.empty());
}

// The error scene's Feedback button asks for feedback as Help > Feedback does, through the application.
TEST_F(MainMenuActions, TheErrorScenesFeedbackButtonIsTheFeedbackCommand) {
  auto errorScene = std::make_shared<KVPPlayerErrorViewController>();
  // The view is asked for before the button, and the test stops at the null check if the scene has
  // none.
  errorScene->view();
  const auto button = errorScene->hoverButton();
  ASSERT_NE(button, nullptr);
  // The test puts the scene in no window, so the action has to travel through the application to
  // reach the menu's feedback command.
  EXPECT_TRUE(button->sendAction());
  ASSERT_EQ(f.host->notices.size(), 1u);
  EXPECT_EQ(f.host->notices[0].message, localized(KVPMainMenu::kNoFeedbackServiceKey));
}

TEST_F(MainMenuActions, AboutWindowIsMadeOnceAndShown) {
  EXPECT_TRUE(f.choose(MenuIdentifierProductAbout));
  const auto about = f.menu->aboutWindowController();
  ASSERT_NE(about, nullptr);
  EXPECT_TRUE(about->window()->isOnScreen());
  EXPECT_TRUE(f.choose(MenuIdentifierProductAbout));
  // Compares the controller itself: the second choice must show the same one again and not replace
  // it.
  EXPECT_EQ(f.menu->aboutWindowController(), about);
}

TEST_F(MainMenuActions, FileInformationShowsAtOnceForKnownStreams) {
  // The entry is added with its video and audio flags already set, so the window can appear right
  // after the key press without waiting for the streams to be examined.
  playVideo();
  f.press(34, kControl);
  const auto info = KVPFileInfoWindowController::defaultWindow();
  ASSERT_NE(info->window(), nullptr);
  EXPECT_TRUE(info->window()->isOnScreen());
}

TEST_F(MainMenuActions, ControlCommaOpensThePreferencesWindowThroughTheApplication) {
  // A copy, not a reference: the router's list is emptied on the next line and has to be put back
  // at the end.
  const auto saved = MZRPreferenceRouter::defaultRouter()->allPreferenceDefaults();
  // With the shared list empty, the new router's own registration is the only entry, which is what
  // the count of one below relies on.
  MZRPreferenceRouter::defaultRouter()->setPreferenceDefaults({});
  auto router = std::make_shared<KVPAppPreferenceRouter>();
  const auto& all = MZRPreferenceRouter::defaultRouter()->allPreferenceDefaults();
  ASSERT_EQ(all.size(), 1u);
  const auto defaults = all.front();
  f.press(43, 0);  // comma alone is not the shortcut
  // isWindowLoaded is asked first, so the window is looked at only when it already exists. Not
  // loaded and not visible both mean that the key did nothing.
  EXPECT_FALSE(defaults->preferenceWindowController()->isWindowLoaded() &&
               defaults->preferenceWindowController()->window()->isVisible());
  // The key passes the preferences' own key monitor and then reaches the menu item with the same
  // equivalent; both show the one window.
  f.press(43, kControl);
  ASSERT_TRUE(defaults->preferenceWindowController()->isWindowLoaded());
  EXPECT_TRUE(defaults->preferenceWindowController()->window()->isVisible());
  EXPECT_TRUE(f.choose(MenuIdentifierProductPreference));
  EXPECT_TRUE(defaults->preferenceWindowController()->window()->isOnScreen());
  // The default router outlives this test, so later tests get back the list they would have found
  // without it.
  MZRPreferenceRouter::defaultRouter()->setPreferenceDefaults(saved);
}

// The open panels of Open and Load Subtitle File, answered by a headless panel.
class MainMenuPanels : public MainMenuActions {
 protected:
  // backend is set by its member initializer before this body runs, so the panel never receives a
  // null pointer here. The backend is process-wide and the destructor removes it again.
  MainMenuPanels() { pal::OpenPanel::setBackend(backend); }
  ~MainMenuPanels() override { pal::OpenPanel::setBackend(nullptr); }
  // Writes a real file of one byte and gives its URL. Calling it again with the same name rewrites
  // that file and gives the same path, which the tests use to compare paths.
  pal::URL file(const std::string& name) {
    testsupport::writeFile(dir.path() / name, "1");
    return pal::URL::fileURLWithPath((dir.path() / name).string(), false);
  }

  std::shared_ptr<pal::HeadlessOpenPanelBackend> backend = std::make_shared<pal::HeadlessOpenPanelBackend>();
  testsupport::TempDir dir{"main-menu-panels"};
};

TEST_F(MainMenuPanels, OpenAddsTheChosenFilesAndPlaysTheFirstACancelDoesNothing) {
  f.press(31, kControl);
  ASSERT_EQ(backend->waitingCount(), 1u);
  // The request holds its parent weakly, so it is locked first; the panel must belong to the main
  // window.
  EXPECT_EQ(backend->requests().back().parent.lock(), f.host->window);
  ASSERT_TRUE(backend->respond(pal::ModalResponse::Cancel));
  // The answer is handled through the main queue, so the queue is drained before the result is
  // read. Without that, the zero count would prove nothing.
  drainMainQueue();
  EXPECT_EQ(f.stack.manager->playlist()->count(), 0u);
  EXPECT_TRUE(f.choose(MenuIdentifierFileOpen));
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {file("a.mkv"), file("b.mkv")}));
  drainMainQueue();
  EXPECT_EQ(f.stack.manager->playlist()->count(), 2u);
  ASSERT_NE(f.stack.manager->currentPlayerItem(), nullptr);
  // Both files are added but the first one chosen becomes current, not the last one added.
  EXPECT_EQ(f.stack.manager->currentPlayerItem()->mediaItem()->URL()->path(), file("a.mkv").path());
}

TEST_F(MainMenuPanels, LoadSubtitleAddsTheFilesAndWarnsOfAnUnpairedIdxOnTheMainWindow) {
  playVideo();
  // Created before the panel is answered, so that the warning logged while the files are handled
  // is captured.
  LogLines log;
  EXPECT_TRUE(f.choose(MenuIdentifierPlayCaptionLoad));
  const pal::URL idx = file("lone.idx");
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {file("a.srt"), idx}));
  drainMainQueue();
  // Two files were chosen, but the .idx without its partner is left out and only the .srt is
  // added.
  EXPECT_EQ(PlayerSubtitle::subtitleItems(*f.stack.controller).size(), 1u);
  ASSERT_EQ(f.desktop->alerts.size(), 1u);
  EXPECT_EQ(f.desktop->alerts[0].over, f.host->window.get());
  EXPECT_TRUE(log.contains("Not paired files:" + idx.path())) << log.text();
  // A paired choice brings no warning; an empty one loads nothing.
  EXPECT_TRUE(f.choose(MenuIdentifierPlayCaptionLoad));
  ASSERT_TRUE(backend->respond(pal::ModalResponse::OK, {file("b.srt")}));
  drainMainQueue();
  // Alerts are not cleared between the two choices, so an unchanged count of one means that the
  // second brought none.
  EXPECT_EQ(f.desktop->alerts.size(), 1u);
  EXPECT_EQ(PlayerSubtitle::subtitleItems(*f.stack.controller).size(), 2u);
}

TEST(FeedbackRequest, AddressCarriesTheEncryptedFactsAndRefusesHostsThatAreNotPlain) {
  KVPFeedbackRequest::Settings settings{"feedback.example:8443", "app-1", "not a key"};
  const auto outer = KVPFeedbackRequest::outerQuery(settings, 1700000000.5);
  // Guards against a null pointer when the value is not a string, so a wrong type fails the
  // comparison instead of crashing.
  EXPECT_EQ(outer.at("pid").asString() ? *outer.at("pid").asString() : "", "1");
  EXPECT_EQ(*outer.at("color").asString(), "0096FF");
  EXPECT_EQ(*outer.at("locale").asString(), "en");
  EXPECT_EQ(*outer.at("data").asString(), "");  // a key that cannot be imported leaves the data empty
  // Built on its own because the outer query carries these facts only in encrypted form, and here
  // the data is empty.
  const auto inner = KVPFeedbackRequest::innerQuery(1700000000.5);
  for (const char* key : {"userid", "version", "hardware", "os", "deviceId", "timestamp"}) {
    EXPECT_TRUE(inner.contains(key)) << key;
  }
  EXPECT_DOUBLE_EQ(inner.at("timestamp").doubleValue(), 1700000000.5);
  const auto address = KVPFeedbackRequest::pageAddress(settings, 1);
  ASSERT_TRUE(address.has_value());
  // rfind with position 0 matches only at the very start, so this is a prefix test. The host's
  // port must be kept in the address.
  EXPECT_EQ(address->absoluteString().rfind("https://feedback.example:8443/pc/submit?", 0), 0u);
  EXPECT_NE(address->absoluteString().find("appId=app-1"), std::string::npos);
  // Plain http only to this machine: a name that merely starts like a loopback address is not one.
  const std::pair<const char*, const char*> schemes[] = {
      {"127.0.0.1:8080", "http://127.0.0.1:8080/pc/submit?"},
      {"localhost", "http://localhost/pc/submit?"},
      {"127.0.0.1.example", "https://127.0.0.1.example/"},
      {"localhost-x.example", "https://localhost-x.example/"}};
  // Only the host changes between cases. The last two hosts begin like a local name but go on, so
  // a bare prefix comparison would wrongly give them http.
  for (const auto& [host, start] : schemes) {
    settings.serviceHost = host;
    const auto page = KVPFeedbackRequest::pageAddress(settings, 1);
    ASSERT_TRUE(page.has_value()) << host;
    EXPECT_EQ(page->absoluteString().rfind(start, 0), 0u) << page->absoluteString();
  }
  // Refused are an empty host, one that carries a path and query, a space, a port that is not a
  // number, a user name, and a port without a host. Each would make the address mean something
  // other than a host with an optional port.
  for (const char* host : {"", "evil.example/x?y=", "a b", "host:port", "user@host", ":80"}) {
    settings.serviceHost = host;
    EXPECT_FALSE(KVPFeedbackRequest::pageAddress(settings, 1).has_value()) << host;
  }
}

TEST(FeedbackRequest, DataIsTheInnerQueryEncryptedWithTheServicesPublicKey) {
  TestRSAKeyPair pair(2048);
  // The key pair is made in the test, so the private half is at hand to read back what the request
  // encrypts.
  const KVPFeedbackRequest::Settings settings{"feedback.example", "app-1", pair.subjectPublicKeyInfoBase64()};
  const auto outer = KVPFeedbackRequest::outerQuery(settings, 1700000000.25);
  // Points into outer, which therefore has to stay alive and unchanged while data is used.
  const std::string* data = outer.at("data").asString();
  ASSERT_NE(data, nullptr);
  const auto cipher = pal::base64Decode(*data);
  ASSERT_TRUE(cipher.has_value());
  // A 2048-bit RSA key gives blocks of 2048 / 8 = 256 bytes. A longer inner query would need a
  // second block, and the single decryptBlock call would no longer be enough.
  ASSERT_EQ(cipher->size(), 256u);  // one block: the inner query fits in one
  const auto plain = pair.decryptBlock(*cipher);
  ASSERT_TRUE(plain.has_value());
  const std::string text(plain->begin(), plain->end());
  // The inner query is built again with the same time and must match in full, so the order of its
  // fields and their escaping are checked too.
  EXPECT_EQ(text, UrlParameter::stringValueForUrlQuery(KVPFeedbackRequest::innerQuery(1700000000.25)));
  // .25 is exact in binary, so the fraction can be expected to appear in the text unchanged.
  EXPECT_NE(text.find("timestamp=1700000000.25"), std::string::npos);
  // The address carries the data escaped, so Base64's "+", "/" and "=" keep their meaning.
  const auto address = KVPFeedbackRequest::pageAddress(settings, 1700000000.25);
  ASSERT_TRUE(address.has_value());
  // Parsing undoes the escaping. A "+" left unescaped could be read as a space here, and the
  // Base64 text would no longer decode to the same bytes.
  const auto query = UrlParameter::dictionaryFromUrlQueryString(
      address->absoluteString().substr(address->absoluteString().find('?') + 1));
  ASSERT_TRUE(query.has_value());
  const auto again = pal::base64Decode(*query->at("data").asString());
  ASSERT_TRUE(again.has_value());
  const auto plainAgain = pair.decryptBlock(*again);
  ASSERT_TRUE(plainAgain.has_value());
  // The decrypted texts are compared, not the encrypted bytes, because RSA padding may be random
  // and give different bytes for the same text.
  EXPECT_EQ(std::string(plainAgain->begin(), plainAgain->end()), text);
}

}  // namespace
}  // namespace platformtest
