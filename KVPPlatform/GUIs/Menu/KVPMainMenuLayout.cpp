/*
 * Builds the whole menu bar from tables: mainMenu lists the rows, and makeMenu turns each table
 * into a menu. Submenus are built first, because the row that holds one needs a reference to it. A
 * menu that changes with the player gets the caller's delegate; the others get KVPMenuDataReport.
 * A submenu and the item that holds it carry the same identifier, so findItem and findMenu can
 * each reach their half of the pair once the tree is built.
 */
#include "KVPPlatform/GUIs/Menu/KVPMainMenuLayout.h"

#include <initializer_list>

#include "KVPPlatform/DataReport/KVPMenuDataReport.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/Common/KVPMenuIdentifiers.h"
#include "pal/foundation/Bundle.h"
#include "pal/ui/Event.h"

namespace KVPMainMenuLayout {

namespace {

// Modifiers are flags joined with |, as in kControl | kShift; a 0 in a call to key means the bare
// key.
constexpr unsigned kControl = pal::EventModifierFlagControl;
constexpr unsigned kShift = pal::EventModifierFlagShift;
constexpr unsigned kOption = pal::EventModifierFlagOption;

// Key codes as events carry them.
enum KeyCode : std::uint16_t {
  // These number keys, not characters: S is 1 and F is 3, so a new shortcut needs its key's own
  // code here and cannot use the letter.
  kKeyS = 1,
  kKeyF = 3,
  kKeyH = 4,
  kKeyQ = 12,
  kKeyW = 13,
  kKeyR = 15,
  kKeyT = 17,
  kKeyBracketRight = 30,
  kKeyO = 31,
  kKeyBracketLeft = 33,
  kKeyI = 34,
  kKeyL = 37,
  kKeyBackslash = 42,
  kKeyComma = 43,
  kKeyN = 45,
  kKeyM = 46,
  kKeyPeriod = 47,
  kKeySpace = 49,
  kKeyLeft = 123,
  kKeyRight = 124,
  kKeyDown = 125,
  kKeyUp = 126,
};

// One table line of a menu. The fields are filled by position, so a row with a submenu has to pass
// nullptr, nullptr and {} for title, action and key before it.
struct Row {
  const char* identifier;  // null: a separator
  const char* title = nullptr;
  // Null makes a line that only shows something, such as the speed or the volume. The name is a
  // plain string, so the compiler does not notice one that no target answers.
  const char* action = nullptr;
  pal::KeyEquivalent key = {};
  pal::Ref<pal::Menu> submenu = nullptr;
};

// The null identifier alone makes the separator: makeMenu looks at no other field of such a row.
Row separator() {
  return Row{nullptr};
}

// Adds the rows in table order, so a row's place in the table is its item's index in the menu,
// separators included. Titles go through localized here, so the tables hold the text before
// translation. An empty table gives a menu with a title and no items.
pal::Ref<pal::Menu> makeMenu(const char* identifier,
                             const char* title,
                             std::initializer_list<Row> rows,
                             const pal::Ref<pal::Object>& delegate = nullptr) {
  auto menu = pal::Menu::make(localized(title));
  menu->setIdentifier(identifier);
  // A menu the player does not change still reports its openings.
  menu->setDelegate(delegate ? delegate : pal::Ref<pal::Object>(KVPMenuDataReport::shared()));
  for (const Row& row : rows) {
    if (row.identifier == nullptr) {
      menu->addItem(pal::MenuItem::separatorItem());
      continue;
    }
    auto item = pal::MenuItem::make(row.title ? localized(row.title) : std::string());
    item->setIdentifier(row.identifier);
    if (row.action) {
      item->setActionName(row.action);
    }
    item->setKeyEquivalent(row.key);
    if (row.submenu) {
      item->setSubmenu(row.submenu);
      // The submenu rows pass no title, so the item takes the submenu's, which is already
      // localized: the row for recent shows whatever "Open Recent" was translated to. A row with a
      // title of its own would keep it.
      if (item->title().empty()) {
        item->setTitle(row.submenu->title());
      }
    }
    menu->addItem(item);
  }
  return menu;
}

// The name does not change with the modifiers: Control+Shift+N is passed as "n", with Shift only
// in the flags. Code and name must mean the same key, as nothing here compares them.
pal::KeyEquivalent key(std::uint16_t code, unsigned modifiers, const char* name) {
  return pal::KeyEquivalent{code, modifiers, name};
}

}  // namespace

// The delegate goes to eight menus: recent, loop, playback, picture, channels, audio, captions and
// caption. Since they hold it weakly, the caller has to keep it alive as long as the menus are in
// use. With a null delegate these eight fall back to the data report as well.
pal::Ref<pal::Menu> mainMenu(const pal::Ref<pal::Object>& delegate) {
  auto product =
      makeMenu(MenuIdentifierProduct, "KivoPlayer",
               {
                   {MenuIdentifierProductAbout, "About KivoPlayer", "showAboutAction:"},
                   separator(),
                   {MenuIdentifierProductPreference, "Preferences…",
                    "showPreferenceAction:", key(kKeyComma, kControl, "comma")},
                   {MenuIdentifierProductCheckUpdate, "Check for Updates…", "checkUpdateAction:"},
                   separator(),
                   {MenuIdentifierProductHide, "Hide KivoPlayer", "hide:", key(kKeyH, kControl, "h")},
                   {MenuIdentifierProductHideOthers, "Hide Others", "hideOtherApplications:"},
                   {MenuIdentifierProductShowAll, "Show All", "unhideAllApplications:"},
                   separator(),
                   {MenuIdentifierProductQuit, "Quit KivoPlayer", "terminate:", key(kKeyQ, kControl, "q")},
               });

  // Clear Menu is the one fixed item; the documents come from the delegate. Clear History Now in
  // the incognito menu sends the same action, so a new action name has to go into both tables.
  auto recent = makeMenu(MenuIdentifierFileRecent, "Open Recent",
                         {
                             {MenuIdentifierFileRecentClear, "Clear Menu", "clearRecentDocuments:"},
                         },
                         delegate);
  auto incognito =
      makeMenu(MenuIdentifierIncognito, "Incognito Mode",
               {
                   {MenuIdentifierIncognitoToggle, "Enter Incognito Mode",
                    "toggleIncognitoAction:", key(kKeyN, kControl | kShift, "n")},
                   {MenuIdentifierIncognitoClearNow, "Clear History Now", "clearRecentDocuments:"},
               });
  auto file = makeMenu(MenuIdentifierFile, "File",
                       {
                           {MenuIdentifierFileOpen, "Open…", "openFileAction:", key(kKeyO, kControl, "o")},
                           {MenuIdentifierFileRecent, nullptr, nullptr, {}, recent},
                           {MenuIdentifierIncognito, nullptr, nullptr, {}, incognito},
                           separator(),
                           {MenuIdentifierFileInfomation, "File Information",
                            "showFileInfomationAction:", key(kKeyI, kControl, "i")},
                           separator(),
                           {MenuIdentifierFileClose, "Close", "performClose:", key(kKeyW, kControl, "w")},
                       });

  // A row has no field for a check mark, so the table does not say which of the three modes is on.
  auto loop = makeMenu(MenuIdentifierPlaybackLoop, "Loop Mode",
                       {
                           {MenuIdentifierPlaybackLoopList, "Playlist Loop", "playlistLoopPlayAction:"},
                           {MenuIdentifierPlaybackLoopSignle, "Repeat Once", "singleFileLoopPlayAction:"},
                           {MenuIdentifierPlaybackLoopRandom, "Shuffle", "randomLoopPlayAction:"},
                       },
                       delegate);
  // The arrows reach further with each modifier: alone 5 seconds, with Option 30 seconds, with
  // Control 5 minutes, and with Control and Shift the next or previous entry. No pair of key and
  // modifiers occurs twice in the whole bar, so a new shortcut must be checked against the other
  // tables too. Separators take indexes 2, 9, 13 and 18, counted from 0, and adding or removing a
  // row shifts everything after it.
  auto playback = makeMenu(
      MenuIdentifierPlayback, "Playback",
      {
          {MenuIdentifierPlaybackTogglePlay, "Play", "togglePlayAction:", key(kKeySpace, 0, "space")},
          {MenuIdentifierPlaybackStopPlay, "Stop", "stopPlay:", key(kKeyPeriod, kControl, "period")},
          separator(),
          {MenuIdentifierPlaybackForword, "Forward 5 Seconds",
           "fastForwardAction:", key(kKeyRight, 0, "Right")},
          {MenuIdentifierPlaybackBackword, "Back 5 Seconds", "fastBackword:", key(kKeyLeft, 0, "Left")},
          {MenuIdentifierPlaybackForword30Seconds, "Forward 30 Seconds",
           "forward30SecondsAction:", key(kKeyRight, kOption, "Right")},
          {MenuIdentifierPlaybackBackword30Seconds, "Back 30 Seconds",
           "backword30SecondsAction:", key(kKeyLeft, kOption, "Left")},
          {MenuIdentifierPlaybackForword5Minutes, "Forward 5 Minutes",
           "forward5MinutesAction:", key(kKeyRight, kControl, "Right")},
          {MenuIdentifierPlaybackBackword5Minutes, "Back 5 Minutes",
           "backword5MinutesAction:", key(kKeyLeft, kControl, "Left")},
          separator(),
          {MenuIdentifierPlaybackPlayNext, "Next",
           "playNextAciton:", key(kKeyRight, kControl | kShift, "Right")},
          {MenuIdentifierPlaybackPlayLast, "Previous",
           "playLastAction:", key(kKeyLeft, kControl | kShift, "Left")},
          {MenuIdentifierPlaybackLoop, nullptr, nullptr, {}, loop},
          separator(),
          {MenuIdentifierPlaybackSpeed, "Speed: 1.0X"},
          {MenuIdentifierPlaybackSpeedIncrease, "Speed Up",
           "increasePlaybackSpeedAction:", key(kKeyBracketRight, 0, "bracketright")},
          {MenuIdentifierPlaybackSpeedDecrease, "Speed Down",
           "decreasePlaybackSpeedAction:", key(kKeyBracketLeft, 0, "bracketleft")},
          {MenuIdentifierPlaybackSpeedReset, "Normal Speed",
           "resetPlaybackSpeedAction:", key(kKeyBackslash, 0, "backslash")},
          separator(),
          {MenuIdentifierPlaybackScreenshot, "Screenshot",
           "screenshotAction:", key(kKeyS, kControl | kShift, "s")},
          {MenuIdentifierPlaybackScreenshotFolder, "Show Screenshots Folder", "goToScreenshotsFolderAction:"},
          {MenuIdentifierPlaybackOpenPlayList, "Playlist", "togglePlaylist:", key(kKeyL, kControl, "l")},
      },
      delegate);

  // With separators at indexes 3 and 6, the content modes are at 0 to 2, brightness at 4 and 5,
  // and rotation, flips and enhancement at 7 to 11. Shift turns the Control+R rotation the other
  // way.
  auto picture = makeMenu(
      MenuIdentifierPlayScreen, "Picture",
      {
          {MenuIdentifierPlayScreenGravityDefault, "Content Mode Default", "setDefaultGravityAction:"},
          {MenuIdentifierPlayScreenGravityAspect, "Aspect Fill", "setAspectFillAction:"},
          {MenuIdentifierPlayScreenGravityResize, "Scale to Fill", "setResizeGravityAction:"},
          separator(),
          {MenuIdentifierPlayScreenLightnessIncrease, "Brightness Up", "incraseLightness:"},
          {MenuIdentifierPlayScreenLightnessDecrease, "Brightness Down", "decreaseLighness:"},
          separator(),
          {MenuIdentifierPlayScreenClockRotate, "Rotate Right",
           "clockwiseRotateAction:", key(kKeyR, kControl, "r")},
          {MenuIdentifierPlayScreenAnticlockRotate, "Rotate Left",
           "anticlockwiseRotateAction:", key(kKeyR, kControl | kShift, "r")},
          {MenuIdentifierPlayScreenVerticalFlip, "Flip Vertical", "verticalFlipAction:"},
          {MenuIdentifierPlayScreenHorizeontalFlip, "Flip Horizontal", "horizontalFlipAction:"},
          {MenuIdentifierPlayScreenAutoEnhance, "Quality Enhance", "qualityAutoEnhanceAction:"},
      },
      delegate);

  // Starts without items, since the tracks depend on the media; the delegate rebuilds the list.
  auto channels = makeMenu(MenuIdentifierPlayAudioChannel, "Audio Track", {}, delegate);
  // The volume line has no action, and its title stops where the value belongs. Mute needs Shift
  // as well because Control+M is already Minimize in the window menu.
  auto audio = makeMenu(
      MenuIdentifierPlayAudio, "Audio",
      {
          {MenuIdentifierPlayAudioChannel, nullptr, nullptr, {}, channels},
          separator(),
          {MenuIdentifierPlayAudioCurrentValue, "Volume: "},
          {MenuIdentifierPlayAudioIncrease, "Volume Up", "increaseVolume:", key(kKeyUp, 0, "Up")},
          {MenuIdentifierPlayAudioDecrease, "Volume Down", "decreaseVolume:", key(kKeyDown, 0, "Down")},
          {MenuIdentifierPlayAudioMuteToggle, "Mute", "toggleMute:", key(kKeyM, kControl | kShift, "m")},
      },
      delegate);

  // Empty like the audio tracks, but its row below puts it in the tree at once, so findMenu can
  // reach it before it has any items.
  auto captions = makeMenu(MenuIdentifierPlayCaptionList, "Subtitle", {}, delegate);
  // Loading is at index 0 and the subtitle list at 1, which puts the four delay items at 2 to 5; a
  // row or separator added above them would move them off those places. Loading takes Shift
  // because Control+O alone opens a file.
  auto caption =
      makeMenu(MenuIdentifierPlayCaption, "Subtitles",
               {
                   {MenuIdentifierPlayCaptionLoad, "Load Subtitle File…",
                    "loadCaptionAction:", key(kKeyO, kControl | kShift, "o")},
                   {MenuIdentifierPlayCaptionList, nullptr, nullptr, {}, captions},
                   // The subtitle delay, in the places the caption menu's delegate titles
                   // (2 to 5); its keys are the speed keys with Option.
                   {MenuIdentifierPlayCaptionSynchronization, "字幕同步："},
                   {MenuIdentifierPlayCaptionSynchronizationIncrease, "字幕同步：+0.1秒",
                    "captionForwordAction:", key(kKeyBracketRight, kOption, "bracketright")},
                   {MenuIdentifierPlayCaptionSynchronizationDecrease, "字幕同步：-0.1秒",
                    "captionBackwordAction:", key(kKeyBracketLeft, kOption, "bracketleft")},
                   {MenuIdentifierPlayCaptionSynchronizationReset, "重置字幕同步",
                    "resetCaptionSynchronizationAction:", key(kKeyBackslash, kOption, "backslash")},
               },
               delegate);

  auto window = makeMenu(
      MenuIdentifierWindow, "Window",
      {
          {MenuIdentifierWindowFront, "Pin Window", "toggleForefrontAction:", key(kKeyT, kControl, "t")},
          separator(),
          {MenuIdentifierWindowMinimize, "Minimize", "performMiniaturize:", key(kKeyM, kControl, "m")},
          {MenuIdentifierWindowZoon, "Zoom", "performZoom:"},
          {MenuIdentifierWindowFullScreen, "Enter Full Screen",
           "toggleFullScreen:", key(kKeyF, kControl, "f")},
      });

  auto help = makeMenu(MenuIdentifierHelp, "Help",
                       {
                           {MenuIdentifierHelpOfficialWebsite, "Official Website", "gotoOfficialSiteAction:"},
                           {MenuIdentifierHelpFeedback, "Feedback", "feedbackAction:"},
                           {MenuIdentifierHelpUploadLog, "Upload Logs", "uploadLogAction:"},
                       });

  // Made directly and not by makeMenu, so the bar is given no identifier and no delegate here, and
  // its title is not passed through localized.
  auto bar = pal::Menu::make("主菜单");
  // The order of this list is the order on the bar. Each item repeats its menu's identifier, so
  // for MenuIdentifierFile findItem answers the item on the bar and findMenu the menu below it.
  for (const auto& menu : {product, file, playback, picture, audio, caption, window, help}) {
    auto item = pal::MenuItem::make(menu->title());
    item->setIdentifier(menu->identifier());
    item->setSubmenu(menu);
    bar->addItem(item);
  }
  return bar;
}

// Searches depth first in menu order, and the first match wins. An item is compared before its
// submenu is entered, so the holder is found before anything inside it. The identifier of the menu
// passed in is not compared.
pal::Ref<pal::MenuItem> findItem(const pal::Menu& menu, std::string_view identifier) {
  for (const auto& item : menu.items()) {
    if (item->identifier() == identifier) {
      return item;
    }
    if (item->submenu()) {
      if (auto found = findItem(*item->submenu(), identifier)) {
        return found;
      }
    }
  }
  return nullptr;
}

// Compares menus only, not items, and tests a menu before those below it. Accepting null lets the
// recursion pass on the submenu of a plain item without a check.
pal::Ref<pal::Menu> findMenu(const pal::Ref<pal::Menu>& menu, std::string_view identifier) {
  if (!menu) {
    return nullptr;
  }
  if (menu->identifier() == identifier) {
    return menu;
  }
  for (const auto& item : menu->items()) {
    if (auto found = findMenu(item->submenu(), identifier)) {
      return found;
    }
  }
  return nullptr;
}

}  // namespace KVPMainMenuLayout
