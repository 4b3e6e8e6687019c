// The main menu as a table: every one of its identifiers in its menu and place, with its key equivalent
// and its enabled state with nothing loaded, with a video playing and with an audio-only entry playing;
// the item counts of the menus that change with the player.

#include <gtest/gtest.h>

#include <set>

#include "KVPPlatform/GUIs/Common/KVPMenuIdentifiers.h"
#include "KVPPlatform/tests/MainMenuTestSupport.h"

namespace platformtest {
namespace {

// Holds the expected main menu as plain data and compares it, row by row, with the menu that
// MainMenuFixture builds over a scripted player. The table test runs once for each State: it plays
// what the state calls for, opens the menus so that they are brought up to date, then looks up
// each identifier and checks its holder, index, key and enabled letter. At the end it compares the
// identifiers seen with kAllMenuIdentifiers, so the table and that list have to change together. A
// separate test checks item counts and the identifier texts.
struct Row {
  const char* identifier;
  const char* menu;  // the identifier of the menu holding it; "bar" for the menu bar
  // Positions without a row count too, so gaps are meant: the Product rows go 0, 2, 3, 5 because
  // items with no listed identifier stand at 1 and 4.
  int index;
  const char* key;
  const char* enabled;  // nothing loaded, video playing, audio only: Y or N
};

// clang-format off
const Row kRows[] = {
    {MenuIdentifierProduct, "bar", 0, "", "YYY"},
    {MenuIdentifierFile, "bar", 1, "", "YYY"},
    {MenuIdentifierPlayback, "bar", 2, "", "YYY"},
    {MenuIdentifierPlayScreen, "bar", 3, "", "YYY"},
    {MenuIdentifierPlayAudio, "bar", 4, "", "YYY"},
    {MenuIdentifierPlayCaption, "bar", 5, "", "YYY"},
    {MenuIdentifierWindow, "bar", 6, "", "YYY"},
    {MenuIdentifierHelp, "bar", 7, "", "YYY"},
    {MenuIdentifierProductAbout, MenuIdentifierProduct, 0, "", "YYY"},
    {MenuIdentifierProductPreference, MenuIdentifierProduct, 2, "Ctrl+comma", "YYY"},
    {MenuIdentifierProductCheckUpdate, MenuIdentifierProduct, 3, "", "YYY"},
    {MenuIdentifierProductHide, MenuIdentifierProduct, 5, "Ctrl+h", "YYY"},
    {MenuIdentifierProductHideOthers, MenuIdentifierProduct, 6, "", "NNN"},
    {MenuIdentifierProductShowAll, MenuIdentifierProduct, 7, "", "YYY"},
    {MenuIdentifierProductQuit, MenuIdentifierProduct, 9, "Ctrl+q", "YYY"},
    {MenuIdentifierFileOpen, MenuIdentifierFile, 0, "Ctrl+o", "YYY"},
    {MenuIdentifierFileRecent, MenuIdentifierFile, 1, "", "YYY"},
    {MenuIdentifierFileRecentClear, MenuIdentifierFileRecent, 0, "", "YYY"},
    {MenuIdentifierIncognito, MenuIdentifierFile, 2, "", "YYY"},
    {MenuIdentifierIncognitoToggle, MenuIdentifierIncognito, 0, "Ctrl+Shift+n", "YYY"},
    {MenuIdentifierIncognitoClearNow, MenuIdentifierIncognito, 1, "", "YYY"},
    {MenuIdentifierFileInfomation, MenuIdentifierFile, 4, "Ctrl+i", "NYY"},
    {MenuIdentifierFileClose, MenuIdentifierFile, 6, "Ctrl+w", "NYY"},
    {MenuIdentifierPlaybackTogglePlay, MenuIdentifierPlayback, 0, "space", "NYY"},
    {MenuIdentifierPlaybackStopPlay, MenuIdentifierPlayback, 1, "Ctrl+period", "NYY"},
    {MenuIdentifierPlaybackForword, MenuIdentifierPlayback, 3, "Right", "NYY"},
    {MenuIdentifierPlaybackBackword, MenuIdentifierPlayback, 4, "Left", "NYY"},
    {MenuIdentifierPlaybackForword30Seconds, MenuIdentifierPlayback, 5, "Alt+Right", "NYY"},
    {MenuIdentifierPlaybackBackword30Seconds, MenuIdentifierPlayback, 6, "Alt+Left", "NYY"},
    {MenuIdentifierPlaybackForword5Minutes, MenuIdentifierPlayback, 7, "Ctrl+Right", "NYY"},
    {MenuIdentifierPlaybackBackword5Minutes, MenuIdentifierPlayback, 8, "Ctrl+Left", "NYY"},
    {MenuIdentifierPlaybackPlayNext, MenuIdentifierPlayback, 10, "Ctrl+Shift+Right", "NYN"},
    {MenuIdentifierPlaybackPlayLast, MenuIdentifierPlayback, 11, "Ctrl+Shift+Left", "NNN"},
    {MenuIdentifierPlaybackLoop, MenuIdentifierPlayback, 12, "", "YYY"},
    {MenuIdentifierPlaybackLoopList, MenuIdentifierPlaybackLoop, 0, "", "YYY"},
    {MenuIdentifierPlaybackLoopSignle, MenuIdentifierPlaybackLoop, 1, "", "YYY"},
    {MenuIdentifierPlaybackLoopRandom, MenuIdentifierPlaybackLoop, 2, "", "YYY"},
    {MenuIdentifierPlaybackSpeed, MenuIdentifierPlayback, 14, "", "NNN"},
    {MenuIdentifierPlaybackSpeedIncrease, MenuIdentifierPlayback, 15, "bracketright", "NYY"},
    {MenuIdentifierPlaybackSpeedDecrease, MenuIdentifierPlayback, 16, "bracketleft", "NYY"},
    {MenuIdentifierPlaybackSpeedReset, MenuIdentifierPlayback, 17, "backslash", "NYY"},
    {MenuIdentifierPlaybackScreenshot, MenuIdentifierPlayback, 19, "Ctrl+Shift+s", "NYY"},
    {MenuIdentifierPlaybackScreenshotFolder, MenuIdentifierPlayback, 20, "", "YYY"},
    {MenuIdentifierPlaybackOpenPlayList, MenuIdentifierPlayback, 21, "Ctrl+l", "NYY"},
    {MenuIdentifierPlayScreenGravityDefault, MenuIdentifierPlayScreen, 0, "", "NYN"},
    {MenuIdentifierPlayScreenGravityAspect, MenuIdentifierPlayScreen, 1, "", "NYN"},
    {MenuIdentifierPlayScreenGravityResize, MenuIdentifierPlayScreen, 2, "", "NYN"},
    {MenuIdentifierPlayScreenLightnessIncrease, MenuIdentifierPlayScreen, 4, "", "NYN"},
    {MenuIdentifierPlayScreenLightnessDecrease, MenuIdentifierPlayScreen, 5, "", "NYN"},
    {MenuIdentifierPlayScreenClockRotate, MenuIdentifierPlayScreen, 7, "Ctrl+r", "NYN"},
    {MenuIdentifierPlayScreenAnticlockRotate, MenuIdentifierPlayScreen, 8, "Ctrl+Shift+r", "NYN"},
    {MenuIdentifierPlayScreenVerticalFlip, MenuIdentifierPlayScreen, 9, "", "NYN"},
    {MenuIdentifierPlayScreenHorizeontalFlip, MenuIdentifierPlayScreen, 10, "", "NYN"},
    {MenuIdentifierPlayScreenAutoEnhance, MenuIdentifierPlayScreen, 11, "", "NYN"},
    {MenuIdentifierPlayAudioChannel, MenuIdentifierPlayAudio, 0, "", "YYY"},
    {MenuIdentifierPlayAudioCurrentValue, MenuIdentifierPlayAudio, 2, "", "NNN"},
    {MenuIdentifierPlayAudioIncrease, MenuIdentifierPlayAudio, 3, "Up", "NYY"},
    {MenuIdentifierPlayAudioDecrease, MenuIdentifierPlayAudio, 4, "Down", "NYY"},
    {MenuIdentifierPlayAudioMuteToggle, MenuIdentifierPlayAudio, 5, "Ctrl+Shift+m", "NYY"},
    {MenuIdentifierPlayCaptionLoad, MenuIdentifierPlayCaption, 0, "Ctrl+Shift+o", "NYN"},
    {MenuIdentifierPlayCaptionList, MenuIdentifierPlayCaption, 1, "", "NYN"},
    {MenuIdentifierPlayCaptionNone, MenuIdentifierPlayCaptionList, 0, "", "YYY"},
    {MenuIdentifierPlayCaptionSynchronization, MenuIdentifierPlayCaption, 2, "", "NNN"},
    {MenuIdentifierPlayCaptionSynchronizationIncrease, MenuIdentifierPlayCaption, 3, "Alt+bracketright", "NYN"},
    {MenuIdentifierPlayCaptionSynchronizationDecrease, MenuIdentifierPlayCaption, 4, "Alt+bracketleft", "NYN"},
    {MenuIdentifierPlayCaptionSynchronizationReset, MenuIdentifierPlayCaption, 5, "Alt+backslash", "NYN"},
    {MenuIdentifierWindowFront, MenuIdentifierWindow, 0, "Ctrl+t", "YYY"},
    {MenuIdentifierWindowMinimize, MenuIdentifierWindow, 2, "Ctrl+m", "YYY"},
    {MenuIdentifierWindowZoon, MenuIdentifierWindow, 3, "", "YYY"},
    {MenuIdentifierWindowFullScreen, MenuIdentifierWindow, 4, "Ctrl+f", "YYY"},
    {MenuIdentifierHelpOfficialWebsite, MenuIdentifierHelp, 0, "", "YYY"},
    {MenuIdentifierHelpFeedback, MenuIdentifierHelp, 1, "", "YYY"},
    {MenuIdentifierHelpUploadLog, MenuIdentifierHelp, 2, "", "YYY"},
};
// clang-format on

std::string keyText(const pal::KeyEquivalent& key) {
  // An empty key ends here before the modifiers are read, so a leftover modifier mask cannot turn
  // into text such as "Ctrl+".
  if (key.isEmpty()) {
    return "";
  }
  std::string text;
  // The prefixes are added in the fixed order Ctrl, Shift, Alt. A row has to spell its key in the
  // same order: "Ctrl+Shift+n" matches, "Shift+Ctrl+n" would not.
  if (key.modifierMask & pal::EventModifierFlagControl) {
    text += "Ctrl+";
  }
  if (key.modifierMask & pal::EventModifierFlagShift) {
    text += "Shift+";
  }
  if (key.modifierMask & pal::EventModifierFlagOption) {
    text += "Alt+";
  }
  return text + key.keyName;
}

// The values 0, 1 and 2 are used as indexes, into Row::enabled and into the names in stateName, so
// reordering them changes what every row means.
enum State { kNothingLoaded, kVideoPlaying, kAudioOnly };

class MainMenuTable : public ::testing::TestWithParam<State> {
 protected:
  // GoogleTest builds a new test object for each state, so no playlist entry or player status
  // carries over from one state to the next.
  MainMenuFixture f;
};

TEST_P(MainMenuTable, EveryIdentifierHasItsPlaceKeyAndEnabledState) {
  const State state = GetParam();
  if (state == kVideoPlaying) {
    // Two entries are added and the first is played, so there is an entry to go on to but none
    // before it. The rows expect this: PlayNext is Y and PlayLast is N in the video column.
    auto first = f.addEntry("a.mkv", true, true);
    f.addEntry("b.mkv", true, true);
    f.play(first);
  } else if (state == kAudioOnly) {
    // The entry has an empty list of video streams and one audio stream. It is alone in the
    // playlist, so the audio column has N for both PlayNext and PlayLast.
    f.play(f.addEntry("a.mp3", false, true));
  }
  // This has to follow play(): opening updates the menus from the player's present state, and the
  // lookups below read what that update left. One pass serves all rows, as findItem does not open
  // menus itself.
  f.openAll();
  // A set drops repeats, so a row entered twice leaves it smaller than the table. The views point
  // at string constants, which outlive it.
  std::set<std::string_view> listed;
  for (const Row& row : kRows) {
    // The checks below share their source lines across all rows; the trace adds the identifier to
    // a failure message.
    SCOPED_TRACE(row.identifier);
    listed.insert(row.identifier);
    auto item = KVPMainMenuLayout::findItem(*f.menu->mainMenu(), row.identifier);
    // The two assertions end the test at the first missing item, because the following lines
    // dereference it and its menu. The later expectations let the remaining rows run.
    ASSERT_NE(item, nullptr);
    ASSERT_NE(item->menu(), nullptr);
    // The menu bar has no identifier of its own, so it is given the name that the table uses for
    // it.
    const std::string holder = item->menu()->identifier().empty() ? "bar" : item->menu()->identifier();
    EXPECT_EQ(holder, row.menu);
    EXPECT_EQ(item->menu()->indexOfItem(item.get()), static_cast<std::size_t>(row.index));
    EXPECT_EQ(keyText(item->keyEquivalent()), row.key);
    // The state picks the letter: for "NYN", index 1 (video playing) gives Y and index 2 (audio
    // only) gives N.
    EXPECT_EQ(item->isEnabled(), row.enabled[state] == 'Y');
  }
  // The table covers every identifier, each once.
  EXPECT_EQ(listed.size(), std::size(kRows));
  // Fails in both directions, for a listed identifier without a row and for a row whose identifier
  // is not listed.
  EXPECT_EQ(listed, std::set<std::string_view>(kAllMenuIdentifiers.begin(), kAllMenuIdentifiers.end()));
  // Building the set above hides a repeat inside kAllMenuIdentifiers; the plain count does not. It
  // is 8 bar items plus 7, 8, 21, 10, 5, 7, 4 and 3 items under them, which makes 73.
  EXPECT_EQ(kAllMenuIdentifiers.size(), 73u);
}

// Supplies the last part of each test's name. GoogleTest requires these names to be unique and
// made of letters, digits or underscores.
std::string stateName(const ::testing::TestParamInfo<State>& info) {
  const char* const names[] = {"NothingLoaded", "VideoPlaying", "AudioOnly"};
  return names[info.param];
}

// A further state needs a value here, a name in stateName and a fourth letter in each row.
INSTANTIATE_TEST_SUITE_P(States,
                         MainMenuTable,
                         ::testing::Values(kNothingLoaded, kVideoPlaying, kAudioOnly),
                         stateName);

TEST(MainMenu, ChangingMenusHoldTheirFixedCountsAndIdentifiersAreTheirOwnNames) {
  MainMenuFixture f;
  f.openAll();
  // These counts include the items that have no row above: Playback has 18 rows directly in it,
  // and positions 2, 9, 13 and 18 bring it to 22.
  const std::pair<const char*, std::size_t> counts[] = {{MenuIdentifierPlayback, 22},
                                                        {MenuIdentifierPlayScreen, 12},
                                                        {MenuIdentifierPlayAudio, 6},
                                                        {MenuIdentifierPlayCaption, 6},
                                                        {MenuIdentifierPlaybackLoop, 3}};
  for (const auto& [identifier, count] : counts) {
    auto menu = f.submenu(identifier);
    ASSERT_NE(menu, nullptr) << identifier;
    EXPECT_EQ(menu->numberOfItems(), count) << identifier;
    // The right count is not enough for a menu that changes with the player; it must also have a
    // delegate set.
    EXPECT_NE(menu->delegate(), nullptr) << identifier;
  }
  for (std::string_view identifier : kAllMenuIdentifiers) {
    // The prefix is 14 characters long. A shorter identifier yields a shorter piece and fails the
    // comparison, since substr throws only when the start lies past the end.
    EXPECT_EQ(identifier.substr(0, 14), "MenuIdentifier");
  }
  EXPECT_EQ(std::string_view(MenuIdentifierPlayback), "MenuIdentifierPlayback");
  EXPECT_EQ(f.menu->mainMenu()->title(), "主菜单");
  // Menus the main menu does not keep in step are not resized by it.
  auto other = pal::Menu::make("other");
  other->addItem(pal::MenuItem::make("x"));
  // No value means that the menu is not one of its own, which differs from 0, the count of an
  // empty menu. The menu asked about holds one item.
  EXPECT_EQ(f.menu->numberOfItemsInMenu(*other), std::nullopt);
}

}  // namespace
}  // namespace platformtest
