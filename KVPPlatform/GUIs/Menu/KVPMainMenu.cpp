/*
 * Serves the program's main menu: it fills and relabels the changing menus, decides which items
 * are enabled, and runs the handler behind an item's action name. Player, windows and recent files
 * are reached through a weakly held host, so a missing host, manager or controller mostly turns an
 * action into nothing. Titles and check marks are read from the player afresh instead of being
 * stored here. Items carry their choice in their tag or identifier, written when a menu is filled
 * and read back by the handler, so both sides must agree.
 */
#include "KVPPlatform/GUIs/Menu/KVPMainMenu.h"

#include <cstdio>
#include <filesystem>

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/LogUploadHelper/MZRLogUploadHelper.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "KVPPlatform/GUIs/Common/KVPFileInfoWindowController.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/Common/KVPMenuIdentifiers.h"
#include "KVPPlatform/GUIs/Common/KVPOpenPanel.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/GUIs/Menu/KVPFeedbackRequest.h"
#include "KVPPlatform/GUIs/Menu/KVPMainMenuLayout.h"
#include "KVPPlatform/GUIs/Player/Opration.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/PlaylistManager/PlayerManagerOperations.h"
#include "KVPPlatform/PlaylistManager/PropertyConvenience.h"
#include "KVPPlatform/Subtitle/PlayerSubtitle.h"
#include "KVPPlatform/Subtitle/SubtitleAlert.h"
#include "MZRPreferences/MZRPreferenceDefaults.h"
#include "MZRPreferences/MZRPreferenceRouter.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/MainThread.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Bundle.h"
#include "pal/system/StandardFolders.h"
#include "pal/ui/Application.h"
#include "pal/ui/MenuItem.h"

namespace {

// numberOfItemsInMenu returns these counts without looking at the menu, so adding or removing a
// row in one of these menus means changing its count here too.
constexpr std::size_t kPlaybackCount = 22;
constexpr std::size_t kPictureCount = 12;
constexpr std::size_t kAudioCount = 6;
// The load item, the subtitle list and the four subtitle-delay items (display, later, earlier, reset).
constexpr std::size_t kCaptionCount = 6;
// Also the number of entries in the loops table of updateItem.
constexpr std::size_t kLoopCount = 3;

// The pattern must take exactly one floating-point value. Text beyond 63 characters is cut off,
// not written past the buffer.
std::string format(const char* pattern, double value) {
  char text[64];
  std::snprintf(text, sizeof text, pattern, value);
  return text;
}

// Gives null for a null sender and for a sender that is not a menu item. Handlers rely on this,
// since an action may arrive without an item.
pal::MenuItem* asMenuItem(pal::Object* sender) {
  return dynamic_cast<pal::MenuItem*>(sender);
}

// Turns a borrowed sender into a shared reference. The result is null for a null pointer and for
// an object that no shared pointer owns.
pal::Ref<pal::Object> refOf(pal::Object* object) {
  return object ? object->weak_from_this().lock() : nullptr;
}

// A value that is not a list counts as having no streams, just like an empty list.
bool hasStreams(const pal::Value& infos) {
  const pal::Array* list = infos.asArray();
  return list && !list->empty();
}

bool isOneOf(std::string_view identifier, std::initializer_list<std::string_view> identifiers) {
  for (std::string_view candidate : identifiers) {
    if (candidate == identifier) {
      return true;
    }
  }
  return false;
}

}  // namespace

KVPMainMenu::KVPMainMenu(PrivateTag, const std::shared_ptr<KVPMainMenuHost>& host) : host_(host) {}

// Supplies the tag the constructor asks for and makes the object shared from the start, which
// sharedFrom needs in mainMenu, source and the panel handlers.
pal::Ref<KVPMainMenu> KVPMainMenu::make(const std::shared_ptr<KVPMainMenuHost>& host) {
  return std::make_shared<KVPMainMenu>(PrivateTag{}, host);
}

// Builds the menu on first use and returns the same one afterwards. This cannot move into the
// constructor, because the layout is given a shared reference to this object and none exists until
// construction is over.
const pal::Ref<pal::Menu>& KVPMainMenu::mainMenu() {
  if (!mainMenu_) {
    mainMenu_ = KVPMainMenuLayout::mainMenu(sharedFrom<pal::Object>());
  }
  return mainMenu_;
}

// ---- What the menu reaches ----

pal::Ref<ZNPPlayerManager> KVPMainMenu::playerManager() const {
  // The host is locked for each call and may be gone. Null then passes on through
  // playerController, so callers test the result before using it.
  const auto host = host_.lock();
  return host ? host->playerManager() : nullptr;
}

pal::Ref<ZNPPlayerController> KVPMainMenu::playerController() const {
  const auto manager = playerManager();
  return manager ? manager->playerController() : nullptr;
}

// Read from the preference storage on each call, so a change made elsewhere shows up without a
// notification.
bool KVPMainMenu::incognitoState() {
  return KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceIncognitoState).boolValue();
}

// The object named as the origin of player actions: the application controller, or this menu
// object when there is no host or the host has no controller.
pal::Ref<pal::Object> KVPMainMenu::source() {
  const auto host = host_.lock();
  pal::Ref<pal::Object> controller = host ? host->applicationController() : nullptr;
  return controller ? controller : sharedFrom<pal::Object>();
}

bool KVPMainMenu::isRunning() const {
  const auto controller = playerController();
  return controller && controller->valueForPropertyKey(ZNPPlayerStatusIsRunningPropertyKey).boolValue();
}

// Needs a current playlist entry, its media item and a non-empty list of video streams. An audio
// file therefore gives false, which turns off the picture and subtitle items in validateMenuItem.
bool KVPMainMenu::hasVideo() const {
  const auto manager = playerManager();
  const auto entry = manager ? manager->currentPlayerItem() : nullptr;
  const auto media = entry ? entry->mediaItem() : nullptr;
  return media && hasStreams(media->videoInfos());
}

// Without a player controller the action is dropped silently; nothing is queued for later.
void KVPMainMenu::sendPlayerAction(const std::string& type, const pal::Value& payload) {
  if (const auto controller = playerController()) {
    controller->sendActionType(type, source(), payload);
  }
}

// Prefers the window with keyboard focus, then the application's main window, then the host's. The
// raw pointer keeps nothing alive, so use it at once and do not store it. It may be null.
pal::Window* KVPMainMenu::actionWindow() const {
  const auto app = pal::Application::shared();
  if (auto key = app->keyWindow()) {
    return key.get();
  }
  if (auto main = app->mainWindow()) {
    return main.get();
  }
  const auto host = host_.lock();
  return host ? host->mainWindow().get() : nullptr;
}

// ---- Delegate of the changing menus ----

std::optional<std::size_t> KVPMainMenu::numberOfItemsInMenu(pal::Menu& menu) {
  // The identifier decides how a menu is treated. Fixed menus only report their count, while the
  // audio track, subtitle and recent file menus are emptied and refilled here before their rows
  // are counted.
  const std::string& identifier = menu.identifier();
  if (identifier == MenuIdentifierPlayback) {
    return kPlaybackCount;
  }
  if (identifier == MenuIdentifierPlayScreen) {
    return kPictureCount;
  }
  if (identifier == MenuIdentifierPlayAudio) {
    return kAudioCount;
  }
  if (identifier == MenuIdentifierPlayCaption) {
    return kCaptionCount;
  }
  if (identifier == MenuIdentifierPlaybackLoop) {
    return kLoopCount;
  }
  if (identifier == MenuIdentifierPlayAudioChannel) {
    const auto controller = playerController();
    std::vector<std::string> names;
    // While the player is not ready the names stay empty, which makes the update below show its
    // single disabled row.
    if (controller && PlayerSubtitle::readyForAudioChannel(*controller)) {
      names = PropertyConvenience::audioTrackNames(*controller);
    }
    updateAudioTrackMenuItemListWithAudioTrackItems(names, menu);
    return menu.numberOfItems();
  }
  if (identifier == MenuIdentifierPlayCaptionList) {
    const auto controller = playerController();
    std::vector<pal::Ref<ZNPSubtitleItem>> captions;
    if (controller) {
      captions = PlayerSubtitle::subtitleItems(*controller);
    }
    updateCaptionMenuItemListWithCaptionList(captions, menu);
    return menu.numberOfItems();
  }
  if (identifier == MenuIdentifierFileRecent) {
    updateRecentMenu(menu);
    return menu.numberOfItems();
  }
  // Menus this object does not keep are left as they are.
  return std::nullopt;
}

// Refreshes one row just from the player's present state. Without a controller it falls back to
// speed 1.0, gravity 0 and volume 0. Rows are found partly by identifier and partly by index, so
// moving rows in the layout can break the index-based parts.
bool KVPMainMenu::updateItem(pal::Menu& menu, pal::MenuItem& item, std::size_t index) {
  const std::string& menuIdentifier = menu.identifier();
  const std::string& identifier = item.identifier();
  const auto controller = playerController();
  if (menuIdentifier == MenuIdentifierPlayback) {
    if (identifier == MenuIdentifierPlaybackSpeed) {
      const double rate = controller ? PropertyConvenience::playRate(*controller) : 1.0;
      item.setTitle(format("Speed: %0.1fX", static_cast<float>(rate)));
    }
  } else if (menuIdentifier == MenuIdentifierPlayScreen) {
    // Each entry holds a title key and a tag; -1 means the item's tag is left alone. The keys are
    // views, so the identifiers must be constants that live as long as this static table.
    static const std::map<std::string_view, std::pair<const char*, int>> titled = {
        {MenuIdentifierPlayScreenGravityDefault, {"Content Mode Default", 1}},
        {MenuIdentifierPlayScreenGravityAspect, {"Aspect Fill", 2}},
        {MenuIdentifierPlayScreenGravityResize, {"Scale to Fill", 3}},
        {MenuIdentifierPlayScreenClockRotate, {"Rotate Right", -1}},
        {MenuIdentifierPlayScreenAnticlockRotate, {"Rotate Left", -1}},
        {MenuIdentifierPlayScreenVerticalFlip, {"Flip Vertical", -1}},
        {MenuIdentifierPlayScreenHorizeontalFlip, {"Flip Horizontal", -1}},
        {MenuIdentifierPlayScreenAutoEnhance, {"Quality Enhance", -1}},
    };
    if (auto it = titled.find(identifier); it != titled.end()) {
      item.setTitle(localized(it->second.first));
      // Tags 1 to 3 are the numbers the three gravity actions send, and the check mark below
      // compares them with the player's gravity. They therefore have to be set first.
      if (it->second.second > 0) {
        item.setTag(it->second.second);
      }
    }
    if (identifier == MenuIdentifierPlayScreenAutoEnhance) {
      const bool enhanced =
          controller &&
          controller->valueForPropertyKey(ZNPPlayerPicturePerformanceEnhancedPropertyKey).boolValue();
      item.setState(enhanced ? pal::ControlState::On : pal::ControlState::Off);
    }
    // The first three rows act as one group in which the row whose tag equals the current gravity
    // is checked. Without a controller gravity is 0, which matches none of the tags 1 to 3. The
    // gravity rows have to stay at indexes 0 to 2.
    if (index <= 2) {
      const std::uint64_t gravity = controller ? PropertyConvenience::contentGravity(*controller) : 0;
      item.setState(static_cast<std::uint64_t>(item.tag()) == gravity ? pal::ControlState::On
                                                                      : pal::ControlState::Off);
    }
  } else if (menuIdentifier == MenuIdentifierPlayAudio) {
    if (identifier == MenuIdentifierPlayAudioCurrentValue) {
      const double volume = controller ? PropertyConvenience::playVolumn(*controller) : 0;
      // The doubled percent sign prints a single one: a volume of 45 gives "45%" after the
      // localized label.
      item.setTitle(localized("Volume: ") + format("%0.0f%%", volume));
    } else if (identifier == MenuIdentifierPlayAudioMuteToggle) {
      const bool muted = controller && controller->valueForPropertyKey(ZNPPlayerMutedPropertyKey).boolValue();
      item.setTitle(localized(muted ? "Unmute" : "Mute"));
    }
  } else if (menuIdentifier == MenuIdentifierPlayCaption) {
    // The subtitle list's item has no action of its own, so its rule is applied here.
    if (identifier == MenuIdentifierPlayCaptionList) {
      item.setEnabled(isRunning() && hasVideo());
    }
    // Rows 0 and 1 are the load item and the subtitle list, so the delay rows start at index 2:
    // display, later, earlier, reset.
    switch (index) {
      case 2: {
        // The shown delay comes from the playlist entry's attribute, not from the player. That is
        // why shiftCaptions and the reset store their value there; a stored 0.5 reads as "0.50".
        const auto manager = playerManager();
        const auto entry = manager ? manager->currentPlayerItem() : nullptr;
        const double offset =
            entry ? entry->valueForPlayerItemAttributeKey(PlayerItemAttributesSubtitleSynchronization)
                        .doubleValue()
                  : 0.0;
        item.setTitle(localized("字幕同步：") + format("%.2f", offset) + localized("秒"));
        break;
      }
      case 3:
        item.setTitle(localized("字幕同步：+0.1秒"));
        break;
      case 4:
        item.setTitle(localized("字幕同步：-0.1秒"));
        break;
      case 5:
        item.setTitle(localized("重置字幕同步"));
        break;
      default:
        break;
    }
  } else if (menuIdentifier == MenuIdentifierPlaybackLoop) {
    // The row order is not the order of the mode numbers: rows 0, 1 and 2 stand for modes 2, 1 and
    // 3. These must match the numbers passed by the three loop actions.
    static const std::pair<const char*, int> loops[] = {
        {"Playlist Loop", 2}, {"Repeat Once", 1}, {"Shuffle", 3}};
    if (index < std::size(loops)) {
      item.setTitle(localized(loops[index].first));
      item.setTag(loops[index].second);
    }
    const auto manager = playerManager();
    // Without a manager the mode is 0, which matches none of the tags above, so no row is checked.
    const std::uint64_t mode = manager ? manager->playMode() : 0;
    item.setState(static_cast<std::uint64_t>(item.tag()) == mode ? pal::ControlState::On
                                                                 : pal::ControlState::Off);
  }
  return true;
}

void KVPMainMenu::updateAudioTrackMenuItemListWithAudioTrackItems(const std::vector<std::string>& names,
                                                                  pal::Menu& menu) {
  // The menu is rebuilt from nothing each time; without this, repeated openings would pile up
  // rows.
  menu.removeAllItems();
  if (names.size() >= 2) {
    const auto controller = playerController();
    // With no controller the index is -1, which equals no row, so no track is marked.
    const std::int64_t current = controller ? PropertyConvenience::currentAudioTrackIndex(*controller) : -1;
    for (std::size_t i = 0; i < names.size(); ++i) {
      auto item = pal::MenuItem::make(names[i]);
      item->setActionName("didChangeAudioTrack:");
      // The position in the list is the track index that didChangeAudioTrack sends to the player,
      // so the rows must keep the order of the names.
      item->setTag(static_cast<int>(i));
      item->setIdentifier(names[i]);
      item->setState(static_cast<std::int64_t>(i) == current ? pal::ControlState::On
                                                             : pal::ControlState::Off);
      menu.addItem(item);
    }
    return;
  }
  // Nothing to choose: one disabled, marked row.
  auto item = pal::MenuItem::make(names.empty() ? localized("no available audiotrack") : names.front());
  item->setEnabled(false);
  item->setState(pal::ControlState::On);
  menu.addItem(item);
}

void KVPMainMenu::updateCaptionMenuItemListWithCaptionList(
    const std::vector<pal::Ref<ZNPSubtitleItem>>& captions,
    pal::Menu& menu) {
  menu.removeAllItems();
  // Each row carries its subtitle's identifier, which decides the check mark here and the choice
  // in didChangeSubtitleItem. A null entry still gets a row, with an empty identifier. The closing
  // "No subtitle" row is checked only when the player reports no current subtitle.
  const auto controller = playerController();
  const std::optional<std::string> current =
      controller ? PropertyConvenience::currentSubtitleIdentifier(*controller) : std::nullopt;
  for (std::size_t i = 0; i < captions.size(); ++i) {
    const auto& caption = captions[i];
    auto item = pal::MenuItem::make(PlayerSubtitle::subtitleTitle(caption.get(), i));
    item->setActionName("didChangeSubtitleItem:");
    item->setTag(static_cast<int>(i));
    const std::string identifier = caption ? caption->identifier() : std::string();
    item->setIdentifier(identifier);
    item->setState(current && *current == identifier ? pal::ControlState::On : pal::ControlState::Off);
    menu.addItem(item);
  }
  auto none = pal::MenuItem::make(localized("No subtitle"));
  none->setActionName("didChangeSubtitleItem:");
  none->setIdentifier(MenuIdentifierPlayCaptionNone);
  none->setState(current ? pal::ControlState::Off : pal::ControlState::On);
  menu.addItem(none);
}

void KVPMainMenu::updateRecentMenu(pal::Menu& menu) {
  menu.removeAllItems();
  const auto host = host_.lock();
  // Without a host the list is empty, and the menu then holds just the clear item, with no
  // separator above it.
  const std::vector<pal::URL> urls = host ? host->recentDocumentURLs() : std::vector<pal::URL>{};
  for (const pal::URL& url : urls) {
    auto item = pal::MenuItem::make(std::filesystem::path(url.path()).filename().string());
    item->setActionName("openRecentDocument:");
    // The title shows only the file name, so two files of the same name look alike. The identifier
    // carries the full URL, from which openRecentDocument opens the file.
    item->setIdentifier(url.absoluteString());
    menu.addItem(item);
  }
  if (!urls.empty()) {
    menu.addItem(pal::MenuItem::separatorItem());
  }
  auto clear = pal::MenuItem::make(localized("Clear Menu"));
  clear->setActionName("clearRecentDocuments:");
  clear->setIdentifier(MenuIdentifierFileRecentClear);
  menu.addItem(clear);
}

// ---- Validation ----

std::optional<bool> KVPMainMenu::validateMenuItem(pal::MenuItem& item) {
  // Sets the enabled state, and for some items the title, from the player's present state, then
  // returns the resulting state. An identifier that matches no branch keeps the state it had.
  const bool running = isRunning();
  const std::string& identifier = item.identifier();
  const auto controller = playerController();
  if (isOneOf(identifier, {MenuIdentifierFileInfomation, MenuIdentifierFileClose,
                           MenuIdentifierPlaybackForword, MenuIdentifierPlaybackBackword,
                           MenuIdentifierPlaybackForword30Seconds, MenuIdentifierPlaybackBackword30Seconds,
                           MenuIdentifierPlaybackForword5Minutes, MenuIdentifierPlaybackBackword5Minutes,
                           MenuIdentifierPlayAudioIncrease, MenuIdentifierPlayAudioDecrease,
                           MenuIdentifierPlayAudioMuteToggle, MenuIdentifierPlaybackOpenPlayList,
                           MenuIdentifierPlaybackSpeedReset, MenuIdentifierPlaybackScreenshot})) {
    item.setEnabled(running);
  } else if (identifier == MenuIdentifierPlaybackTogglePlay) {
    // The title names what a click will do: "Pause" while the status is Playing and "Play" in the
    // other states, including when there is no controller.
    item.setEnabled(running);
    const bool playing =
        controller && ZNPPlayerStatusFromValue(controller->valueForPropertyKey(ZNPPlayerStatusPropertyKey)) ==
                          ZNPPlayerStatus::Playing;
    item.setTitle(localized(playing ? "Pause" : "Play"));
  } else if (isOneOf(
                 identifier,
                 {MenuIdentifierPlayScreenGravityDefault, MenuIdentifierPlayScreenGravityAspect,
                  MenuIdentifierPlayScreenGravityResize, MenuIdentifierPlayScreenLightnessIncrease,
                  MenuIdentifierPlayScreenLightnessDecrease, MenuIdentifierPlayScreenClockRotate,
                  MenuIdentifierPlayScreenAnticlockRotate, MenuIdentifierPlayScreenVerticalFlip,
                  MenuIdentifierPlayScreenHorizeontalFlip, MenuIdentifierPlayScreenAutoEnhance,
                  MenuIdentifierPlayCaptionLoad, MenuIdentifierPlayCaptionList,
                  MenuIdentifierPlayCaptionSynchronization, MenuIdentifierPlayCaptionSynchronizationIncrease,
                  MenuIdentifierPlayCaptionSynchronizationDecrease,
                  MenuIdentifierPlayCaptionSynchronizationReset})) {
    // Picture and subtitle items need a video stream as well, so they stay off while an audio file
    // plays.
    item.setEnabled(running && hasVideo());
  } else if (identifier == MenuIdentifierPlaybackSpeedIncrease ||
             identifier == MenuIdentifierPlaybackSpeedDecrease) {
    // Compared as float, since steps of 0.1 drift in double: ten of them add up to
    // 0.9999999999999999, which becomes exactly 1 as a float. A rate that has drifted just short
    // of a limit thus counts as having reached it.
    const float rate = controller ? static_cast<float>(PropertyConvenience::playRate(*controller)) : 1.0f;
    const bool within = identifier == MenuIdentifierPlaybackSpeedIncrease
                            ? rate < static_cast<float>(PropertyConvenience::kPlayRateMaxValue)
                            : rate > static_cast<float>(PropertyConvenience::kPlayRateMinValue);
    item.setEnabled(running && within);
  } else if (identifier == MenuIdentifierIncognitoToggle) {
    item.setTitle(localized(incognitoState() ? "Exit Incognito Mode" : "Enter Incognito Mode"));
  } else if (identifier == MenuIdentifierWindowFront) {
    // Without a window the title falls back to "Pin Window" and the item is disabled. It is
    // disabled as well while the window is not on screen.
    const auto host = host_.lock();
    const auto window = host ? host->mainWindow() : nullptr;
    item.setTitle(localized(window && WindowTop::fontTop(*window) ? "Unpin Window" : "Pin Window"));
    item.setEnabled(window && window->isOnScreen());
  } else if (identifier == MenuIdentifierPlaybackPlayNext || identifier == MenuIdentifierPlaybackPlayLast) {
    // Next and previous are offered only from a current entry, and only if the manager names a
    // neighbour. Both handlers check for the neighbour again.
    const auto manager = playerManager();
    if (!manager || !manager->currentPlayerItem()) {
      item.setEnabled(false);
    } else {
      item.setEnabled(identifier == MenuIdentifierPlaybackPlayNext
                          ? manager->nextPlayerItem() != nullptr
                          : manager->previousPlayerItem() != nullptr);
    }
  }
  return item.isEnabled();
}

// ---- Action table ----

const std::map<std::string, KVPMainMenu::Handler, std::less<>>& KVPMainMenu::actions() {
  // Maps action names to handlers. The names are matched exactly, colon and spelling included,
  // with those set on the menu items, for example "openRecentDocument:" in updateRecentMenu.
  // Correcting an odd spelling on one side alone would leave its item without an action. The
  // transparent comparison lets find take a string view without building a string.
  static const std::map<std::string, Handler, std::less<>> table = {
      {"showAboutAction:", &KVPMainMenu::showAboutAction},
      {"showPreferenceAction:", &KVPMainMenu::showPreferenceAction},
      {"openFileAction:", &KVPMainMenu::openFileAction},
      {"showFileInfomationAction:", &KVPMainMenu::showFileInfomationAction},
      {"toggleIncognitoAction:", &KVPMainMenu::toggleIncognitoAction},
      {"togglePlayAction:", &KVPMainMenu::togglePlayAction},
      {"fastForwardAction:", &KVPMainMenu::fastForwardAction},
      {"fastBackword:", &KVPMainMenu::fastBackword},
      {"forward30SecondsAction:", &KVPMainMenu::forward30SecondsAction},
      {"backword30SecondsAction:", &KVPMainMenu::backword30SecondsAction},
      {"forward5MinutesAction:", &KVPMainMenu::forward5MinutesAction},
      {"backword5MinutesAction:", &KVPMainMenu::backword5MinutesAction},
      {"playNextAciton:", &KVPMainMenu::playNextAciton},
      {"playLastAction:", &KVPMainMenu::playLastAction},
      {"playlistLoopPlayAction:", &KVPMainMenu::playlistLoopPlayAction},
      {"singleFileLoopPlayAction:", &KVPMainMenu::singleFileLoopPlayAction},
      {"randomLoopPlayAction:", &KVPMainMenu::randomLoopPlayAction},
      {"increasePlaybackSpeedAction:", &KVPMainMenu::increasePlaybackSpeedAction},
      {"decreasePlaybackSpeedAction:", &KVPMainMenu::decreasePlaybackSpeedAction},
      {"resetPlaybackSpeedAction:", &KVPMainMenu::resetPlaybackSpeedAction},
      {"screenshotAction:", &KVPMainMenu::screenshotAction},
      {"goToScreenshotsFolderAction:", &KVPMainMenu::goToScreenshotsFolderAction},
      {"setLoopPlaybackStartingAction:", &KVPMainMenu::setLoopPlaybackStartingAction},
      {"setLoopPlaybackEndingAction:", &KVPMainMenu::setLoopPlaybackEndingAction},
      {"cancelLoopPlaybackAction:", &KVPMainMenu::cancelLoopPlaybackAction},
      {"setDefaultGravityAction:", &KVPMainMenu::setDefaultGravityAction},
      {"setAspectFillAction:", &KVPMainMenu::setAspectFillAction},
      {"setResizeGravityAction:", &KVPMainMenu::setResizeGravityAction},
      {"incraseLightness:", &KVPMainMenu::incraseLightness},
      {"decreaseLighness:", &KVPMainMenu::decreaseLighness},
      {"clockwiseRotateAction:", &KVPMainMenu::clockwiseRotateAction},
      {"anticlockwiseRotateAction:", &KVPMainMenu::anticlockwiseRotateAction},
      {"verticalFlipAction:", &KVPMainMenu::verticalFlipAction},
      {"horizontalFlipAction:", &KVPMainMenu::horizontalFlipAction},
      {"qualityAutoEnhanceAction:", &KVPMainMenu::qualityAutoEnhanceAction},
      {"increaseVolume:", &KVPMainMenu::increaseVolume},
      {"decreaseVolume:", &KVPMainMenu::decreaseVolume},
      {"toggleMute:", &KVPMainMenu::toggleMute},
      {"audioForwardAction:", &KVPMainMenu::audioForwardAction},
      {"audioBackwordAction:", &KVPMainMenu::audioBackwordAction},
      {"resetAudioSynchronizationAction:", &KVPMainMenu::resetAudioSynchronizationAction},
      {"didChangeAudioTrack:", &KVPMainMenu::didChangeAudioTrack},
      {"didChangeSubtitleItem:", &KVPMainMenu::didChangeSubtitleItem},
      {"loadCaptionAction:", &KVPMainMenu::loadCaptionAction},
      {"captionForwordAction:", &KVPMainMenu::captionForwordAction},
      {"captionBackwordAction:", &KVPMainMenu::captionBackwordAction},
      {"resetCaptionSynchronizationAction:", &KVPMainMenu::resetCaptionSynchronizationAction},
      {"toggleForefrontAction:", &KVPMainMenu::toggleForefrontAction},
      {"gotoOfficialSiteAction:", &KVPMainMenu::gotoOfficialSiteAction},
      {"feedbackAction:", &KVPMainMenu::feedbackAction},
      {"uploadLogAction:", &KVPMainMenu::uploadLogAction},
      {"checkUpdateAction:", &KVPMainMenu::checkUpdateAction},
      {"clearRecentDocuments:", &KVPMainMenu::clearRecentDocuments},
      {"openRecentDocument:", &KVPMainMenu::openRecentDocument},
      {"performClose:", &KVPMainMenu::performClose},
      {"performMiniaturize:", &KVPMainMenu::performMiniaturize},
      {"performZoom:", &KVPMainMenu::performZoom},
      {"toggleFullScreen:", &KVPMainMenu::toggleFullScreen},
      {"hide:", &KVPMainMenu::hide},
      {"unhideAllApplications:", &KVPMainMenu::unhideAllApplications},
      {"terminate:", &KVPMainMenu::terminate},
  };
  return table;
}

bool KVPMainMenu::respondsToAction(std::string_view action) const {
  return actions().find(action) != actions().end();
}

void KVPMainMenu::performAction(std::string_view action, pal::Object* sender) {
  // An unknown name is ignored. The sender is passed on as it comes and may be null.
  if (auto it = actions().find(action); it != actions().end()) {
    (this->*(it->second))(sender);
  }
}

// ---- Playback ----

void KVPMainMenu::togglePlayAction(pal::Object*) {
  const auto controller = playerController();
  if (!controller) {
    return;
  }
  // Sends an explicit play or pause chosen from the player's state at this moment, not a toggle.
  const bool playing = controller->valueForPropertyKey(ZNPPlayerIsPlayingPropertyKey).boolValue();
  sendPlayerAction(playing ? ZNPPlayerPauseActionType : ZNPPlayerPlayActionType);
}

// Takes a signed step in milliseconds: 5000 is five seconds forward, -300000 five minutes back.
void KVPMainMenu::seekStep(std::int64_t milliseconds) {
  if (const auto controller = playerController()) {
    Opration::seekPlayTimeStepByStep(*controller, milliseconds, source());
  }
}

void KVPMainMenu::fastForwardAction(pal::Object*) {
  seekStep(5000);
}
void KVPMainMenu::fastBackword(pal::Object*) {
  seekStep(-5000);
}
void KVPMainMenu::forward30SecondsAction(pal::Object*) {
  seekStep(30000);
}
void KVPMainMenu::backword30SecondsAction(pal::Object*) {
  seekStep(-30000);
}
void KVPMainMenu::forward5MinutesAction(pal::Object*) {
  seekStep(300000);
}
void KVPMainMenu::backword5MinutesAction(pal::Object*) {
  seekStep(-300000);
}

void KVPMainMenu::playNextAciton(pal::Object*) {
  const auto manager = playerManager();
  // At the end of the list, or without a manager, there is no next entry and the current one goes
  // on.
  if (const auto next = manager ? manager->nextPlayerItem() : nullptr) {
    manager->playerController()->loadPlayerItem(next);
  }
}

void KVPMainMenu::playLastAction(pal::Object*) {
  const auto manager = playerManager();
  if (const auto previous = manager ? manager->previousPlayerItem() : nullptr) {
    manager->playerController()->loadPlayerItem(previous);
  }
}

// Modes are 1 for repeating one file, 2 for looping the list and 3 for shuffle, the same numbers
// updateItem writes into the tags.
void KVPMainMenu::setPlayMode(pal::Object* sender, std::uint64_t mode) {
  const pal::MenuItem* item = asMenuItem(sender);
  // Only a checked menu item stops here. A null sender, or one that is not a menu item, goes on
  // and sets the mode.
  if (item && item->state() == pal::ControlState::On) {
    return;  // the mode in force already
  }
  if (const auto manager = playerManager()) {
    manager->setPlayMode(mode);
  }
}

void KVPMainMenu::playlistLoopPlayAction(pal::Object* sender) {
  setPlayMode(sender, 2);
}
void KVPMainMenu::singleFileLoopPlayAction(pal::Object* sender) {
  setPlayMode(sender, 1);
}
void KVPMainMenu::randomLoopPlayAction(pal::Object* sender) {
  setPlayMode(sender, 3);
}

void KVPMainMenu::increasePlaybackSpeedAction(pal::Object*) {
  if (const auto controller = playerController()) {
    // The step starts from the player's current rate, so 1.0 becomes 1.1. validateMenuItem
    // disables the menu item at the maximum, but an action sent by another route reaches this line
    // without that check.
    PropertyConvenience::setPlayRate(*controller, PropertyConvenience::playRate(*controller) + 0.1, source());
  }
}

void KVPMainMenu::decreasePlaybackSpeedAction(pal::Object*) {
  if (const auto controller = playerController()) {
    PropertyConvenience::setPlayRate(*controller, PropertyConvenience::playRate(*controller) - 0.1, source());
  }
}

void KVPMainMenu::resetPlaybackSpeedAction(pal::Object*) {
  // Sends the rate action with the fixed value 1.0, so unlike the two steps above it does not need
  // the current rate.
  sendPlayerAction(ZNPPlayerRateActionType, pal::Value(1.0));
}

void KVPMainMenu::screenshotAction(pal::Object*) {
  sendPlayerAction(ZNPPlayerScreenshotActionType);
}

void KVPMainMenu::goToScreenshotsFolderAction(pal::Object*) {
  const pal::Value folder =
      KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceScreenShotPicturePath);
  const std::string* path = folder.asString();
  // A value that is not a string is treated like an empty path. Returning here keeps the folder
  // creation below from running on an empty path.
  if (!path || path->empty()) {
    MZR_LOG_INFO("No screenshot folder is set, so none is opened.");
    return;
  }
  // Before the first screenshot the folder does not exist yet; the user asking for it makes it.
  MZRFileAccess::createFolderIfNeededAtPath(*path);
  KVPDesktop::current()->openURL(pal::URL::fileURLWithPath(*path, true).absoluteString());
}

// ---- Picture ----

void KVPMainMenu::setGravity(std::uint64_t gravity) {
  // Gravity is 1 for default, 2 for aspect fill and 3 for scale to fill. updateItem gives the
  // three rows the same numbers as tags, so change both together.
  sendPlayerAction(ZNPPlayerPictureGravityActionType, pal::Value(gravity));
}

void KVPMainMenu::setDefaultGravityAction(pal::Object*) {
  setGravity(1);
}
void KVPMainMenu::setAspectFillAction(pal::Object*) {
  setGravity(2);
}
void KVPMainMenu::setResizeGravityAction(pal::Object*) {
  setGravity(3);
}

void KVPMainMenu::incraseLightness(pal::Object*) {
  if (const auto controller = playerController()) {
    // One step is a tenth of the picture value range: limits of -1 and 1, for example, would give
    // 0.2. decreaseLighness uses the same formula, so one step up and one down cancel out.
    const double step =
        0.1 * (PropertyConvenience::pictureMaxValue() - PropertyConvenience::pictureMinValue());
    PropertyConvenience::setBrightness(*controller, PropertyConvenience::brightness(*controller) + step,
                                       source());
  }
}

void KVPMainMenu::decreaseLighness(pal::Object*) {
  if (const auto controller = playerController()) {
    const double step =
        0.1 * (PropertyConvenience::pictureMaxValue() - PropertyConvenience::pictureMinValue());
    PropertyConvenience::setBrightness(*controller, PropertyConvenience::brightness(*controller) - step,
                                       source());
  }
}

void KVPMainMenu::clockwiseRotateAction(pal::Object*) {
  sendPlayerAction(ZNPPlayerPictureClockwiseRotationActionType);
}
void KVPMainMenu::anticlockwiseRotateAction(pal::Object*) {
  sendPlayerAction(ZNPPlayerPictureAntiClockwiseRotationActionType);
}
void KVPMainMenu::verticalFlipAction(pal::Object*) {
  sendPlayerAction(ZNPPlayerPictureVerticalFlipActionType);
}
void KVPMainMenu::horizontalFlipAction(pal::Object*) {
  sendPlayerAction(ZNPPlayerPictureHorizontalFlipActionType);
}

void KVPMainMenu::qualityAutoEnhanceAction(pal::Object*) {
  const auto controller = playerController();
  if (!controller) {
    return;
  }
  // The action carries the wanted state, so the current one is read and inverted before sending.
  const bool enhanced =
      controller->valueForPropertyKey(ZNPPlayerPicturePerformanceEnhancedPropertyKey).boolValue();
  sendPlayerAction(ZNPPlayerPictureEnhanceActionType, pal::Value(!enhanced));
}

// ---- Audio and subtitles ----

void KVPMainMenu::increaseVolume(pal::Object*) {
  if (const auto controller = playerController()) {
    // The volume moves by five percentage points of the full scale; the sign gives the direction.
    Opration::increasePercentVolume(*controller, 5, source());
  }
}

void KVPMainMenu::decreaseVolume(pal::Object*) {
  if (const auto controller = playerController()) {
    Opration::increasePercentVolume(*controller, -5, source());
  }
}

void KVPMainMenu::toggleMute(pal::Object*) {
  if (const auto controller = playerController()) {
    Opration::toggleMutedSource(*controller, source());
  }
}

void KVPMainMenu::didChangeAudioTrack(pal::Object* sender) {
  pal::MenuItem* chosen = asMenuItem(sender);
  if (!chosen) {
    return;
  }
  // The marks are moved at once instead of waiting for the next refill of the menu. All rows are
  // cleared before the chosen one is checked, so exactly one stays marked. An item outside a menu
  // skips the clearing.
  if (pal::Menu* menu = chosen->menu()) {
    for (const auto& item : menu->items()) {
      item->setState(pal::ControlState::Off);
    }
  }
  chosen->setState(pal::ControlState::On);
  // The tag was set to the track's position when the menu was filled.
  const std::int64_t index = chosen->tag();
  sendPlayerAction(ZNPPlayerAudioTrackSwitchingActionType, pal::Value(index));
  const auto manager = playerManager();
  // The choice is also recorded on the playlist entry, apart from the switch sent to the player.
  // Without a current entry only the player is told.
  if (const auto entry = manager ? manager->currentPlayerItem() : nullptr) {
    PlayAttributes::setSelectedAudioTrackIndex(*entry, index);
  }
}

void KVPMainMenu::didChangeSubtitleItem(pal::Object* sender) {
  const pal::MenuItem* chosen = asMenuItem(sender);
  const auto manager = playerManager();
  if (!chosen || !manager || !manager->currentPlayerItem()) {
    return;
  }
  auto& controller = *manager->playerController();
  // The "No subtitle" row is known by its identifier and is acted on even if it is already
  // checked. For a real subtitle, choosing the checked row again does nothing, which spares a
  // needless switch.
  if (chosen->identifier() == MenuIdentifierPlayCaptionNone) {
    PlayerSubtitle::nonuseSubtitle(controller);
  } else if (chosen->state() != pal::ControlState::On) {
    PlayerSubtitle::switchSubtitle(controller, chosen->identifier());
  }
}

void KVPMainMenu::loadCaptionAction(pal::Object*) {
  const auto host = host_.lock();
  const pal::Ref<KVPScreenWindow> window = host ? host->mainWindow() : nullptr;
  const pal::Ref<KVPOpenPanel> panel = KVPOpenPanel::captionFileOpenPanel();
  // The handler holds the panel: nothing else keeps it while its sheet is up.
  panel->beginMediaFileOpenPanelSheetModalForWindow(
      window.get(), [panel, weak = pal::Weak<KVPMainMenu>(sharedFrom<KVPMainMenu>()),
                     weakWindow = pal::Weak<KVPScreenWindow>(window)](const std::vector<pal::URL>& urls) {
        // The menu object may have gone while the sheet was open, so it is locked here and the
        // controller is looked up afresh, not captured before the panel opened.
        const auto self = weak.lock();
        const auto controller = self ? self->playerController() : nullptr;
        std::vector<std::string> paths;
        for (const pal::URL& url : urls) {
          paths.push_back(url.path());
        }
        // An empty choice, or a player that has gone meanwhile, ends here without a message.
        if (!controller || paths.empty()) {
          return;
        }
        PlayerSubtitle::loadSubtitleFiles(
            *controller, paths, [weakWindow](bool, const std::vector<std::string>& unpaired) {
              // An empty list means every file found its partner, so there is nothing to report.
              // Otherwise the paths are logged joined with ", ", as in "a.sub, b.sub", and the
              // user gets an alert.
              if (unpaired.empty()) {
                return;
              }
              std::string list;
              for (const auto& path : unpaired) {
                list += (list.empty() ? "" : ", ") + path;
              }
              MZR_LOG_WARN("Not paired files:" + list);
              // The alert is user interface, so it is shown from the main queue whichever thread
              // calls this completion. The window is held weakly and locked only when the alert is
              // shown.
              pal::DispatchQueue::main()->async([weakWindow] {
                SubtitleAlert::showNotPairedCaptionFileAlertSheetModalForWindow(weakWindow.lock(), nullptr);
              });
            });
      });
}

// Moves the subtitle delay by a step in seconds, starting from the player's own offset. The new
// value goes to the player first and then into the playlist entry, from which updateItem shows it.
void KVPMainMenu::shiftCaptions(double step) {
  const auto controller = playerController();
  if (!controller) {
    return;
  }
  const pal::Value offset = controller->valueForPropertyKey(ZNPPlayerSubtitleOffsetPropertyKey);
  // With no offset set yet, the step itself is the new delay. Otherwise the old value is cut to
  // float precision before the step is added: 0.5 and a step of 0.1 give 0.6, shown as "0.60".
  const double shifted =
      offset.isNull() ? step : static_cast<double>(static_cast<float>(offset.doubleValue())) + step;
  const float seconds = static_cast<float>(shifted);
  sendPlayerAction(ZNPPlayerSyncSubtitleActionType, pal::Value(seconds));
  // The manager is used without a test because the controller found above was reached through it.
  if (const auto entry = playerManager()->currentPlayerItem()) {
    entry->setValueForPlayerItemAttributeKey(pal::Value(seconds),
                                             PlayerItemAttributesSubtitleSynchronization);
  }
}

void KVPMainMenu::captionForwordAction(pal::Object*) {
  shiftCaptions(0.1);
}
void KVPMainMenu::captionBackwordAction(pal::Object*) {
  shiftCaptions(-0.1);
}

void KVPMainMenu::resetCaptionSynchronizationAction(pal::Object*) {
  const auto controller = playerController();
  if (!controller) {
    return;
  }
  // Both the player and the playlist entry go back to zero. Resetting only the player would leave
  // the old delay in the menu's display row.
  sendPlayerAction(ZNPPlayerSyncSubtitleActionType, pal::Value(0));
  if (const auto entry = playerManager()->currentPlayerItem()) {
    entry->setValueForPlayerItemAttributeKey(pal::Value(0.0), PlayerItemAttributesSubtitleSynchronization);
  }
}

// ---- Files, windows and help ----

void KVPMainMenu::showAboutAction(pal::Object* sender) {
  // The controller is made on first use and kept, so later calls bring back the same window. It is
  // tied to the main window that existed at that first call.
  if (!aboutWindowController_) {
    const auto host = host_.lock();
    aboutWindowController_ =
        MZRAboutWindowController::initWithMainWindow(host ? host->mainWindow() : nullptr);
  }
  aboutWindowController_->showWindow(refOf(sender));
}

void KVPMainMenu::showPreferenceAction(pal::Object* sender) {
  const auto& assemblers = MZRPreferenceRouter::defaultRouter()->allPreferenceDefaults();
  // Only the first registered entry is asked to show the window; with none registered nothing
  // happens.
  if (!assemblers.empty()) {
    assemblers.front()->showPreferenceWindow(refOf(sender));
  }
}

void KVPMainMenu::openFileAction(pal::Object*) {
  const auto host = host_.lock();
  const pal::Ref<KVPScreenWindow> window = host ? host->mainWindow() : nullptr;
  const pal::Ref<KVPOpenPanel> panel = KVPOpenPanel::mediaFileOpenPanel();
  // The handler holds the panel, which keeps it alive while the sheet is up, and holds this object
  // weakly. An empty choice opens nothing.
  panel->beginMediaFileOpenPanelSheetModalForWindow(
      window.get(),
      [panel, weak = pal::Weak<KVPMainMenu>(sharedFrom<KVPMainMenu>())](const std::vector<pal::URL>& urls) {
        const auto self = weak.lock();
        const auto manager = self ? self->playerManager() : nullptr;
        if (manager && !urls.empty()) {
          PlayerManagerFile::openFiles(*manager, urls);
        }
      });
}

void KVPMainMenu::showFileInfomationAction(pal::Object* sender) {
  const auto manager = playerManager();
  const auto entry = manager ? manager->currentPlayerItem() : nullptr;
  if (!entry) {
    MZR_LOG_INFO("self.playerManager.currentPlayerItem is nil, so retun not display file info.");
    return;
  }
  // The entry may exist without a media item, and then there is nothing to describe.
  const auto media = entry->mediaItem();
  if (!media) {
    return;
  }
  const auto host = host_.lock();
  // Shared by the three ways out below. It keeps the media item alive until the window is filled,
  // but holds host and sender weakly, since reading the media information may outlast them.
  auto display = [weakHost = std::weak_ptr<KVPMainMenuHost>(host),
                  weakSender = pal::Weak<pal::Object>(refOf(sender)), media] {
    const auto controller = KVPFileInfoWindowController::defaultWindow();
    controller->updateWithMediaItem(media);
    const auto owner = weakHost.lock();
    controller->showWindow(weakSender.lock(), owner ? owner->mainWindow() : nullptr);
  };
  // Known video or audio streams mean the information is already there, so the window opens
  // without running the generator.
  if (hasStreams(media->videoInfos()) || hasStreams(media->audioInfos())) {
    display();
    return;
  }
  const auto generator = manager->mediaInfoGeneratorForMediaItem(media);
  if (!generator) {
    display();
    return;
  }
  // The generator fills the media item in; the window is shown whatever its outcome.
  generator->generateMediaInfoWithCompletionHandler(
      [display, generator](const pal::Dictionary&, const pal::Ref<pal::Error>&) {
        // The handler may be called away from the main thread, while windows belong to it.
        // Capturing the generator keeps it alive until the handler has been released.
        pal::MainThread::run(display);
      });
}

void KVPMainMenu::toggleIncognitoAction(pal::Object* sender) {
  // The new state is stored first. Entering the mode also clears the recent files; leaving it does
  // not bring them back.
  const bool incognito = !incognitoState();
  KVPPStorageManager::shared()->setPreferenceValue(pal::Value(incognito), KVPPreferenceIncognitoState);
  if (incognito) {
    if (const auto host = host_.lock()) {
      host->clearRecentDocuments();
    }
  }
  // Updates the clicked item's title at once. A sender that is not a menu item is skipped, and
  // validateMenuItem sets the title again at the next validation.
  if (pal::MenuItem* item = asMenuItem(sender)) {
    item->setTitle(localized(incognito ? "关闭无痕模式" : "开启无痕模式"));
  }
}

void KVPMainMenu::toggleForefrontAction(pal::Object*) {
  const auto host = host_.lock();
  if (const auto window = host ? host->mainWindow() : nullptr) {
    WindowTop::setFontTop(*window, !WindowTop::fontTop(*window));
  }
}

void KVPMainMenu::showNotice(const char* messageKey, const std::string& information) {
  // The message is a key and is localized here, whereas the information must arrive already
  // localized. Without a host the notice goes to the log, so it is not lost.
  if (const auto host = host_.lock()) {
    host->showNotice(localized(messageKey), information);
  } else {
    MZR_LOG_WARN(localized(messageKey) + " " + information);
  }
}

void KVPMainMenu::gotoOfficialSiteAction(pal::Object*) {
  const pal::Value address =
      pal::Bundle::mainBundle()->objectForInfoDictionaryKey(KVPFeedbackRequest::kOfficialSiteKey);
  const std::string* text = address.asString();
  // rfind with position 0 tests only the beginning of the text. A missing setting, a value that is
  // not a string, and one with another scheme or with "HTTPS" in capitals all lead to the notice
  // instead of the browser.
  if (!text || text->rfind("https://", 0) != 0) {
    MZR_LOG_WARN("The product web site is not set to an https address; nothing is opened.");
    showNotice(kNoOfficialSiteKey, localized(kNoOfficialSiteInformationKey));
    return;
  }
  KVPDesktop::current()->openURL(*text);
}

void KVPMainMenu::feedbackAction(pal::Object* sender) {
  // The address is empty when the configured host is empty or not a plain host name. The logs are
  // uploaded in either case, without a dialog, and the notice about the missing service comes
  // last.
  const auto address =
      KVPFeedbackRequest::pageAddress(KVPFeedbackRequest::settings(), KVPFeedbackRequest::now());
  if (address) {
    if (const auto host = host_.lock()) {
      host->showFeedbackPage(*address, sender);
    }
  } else {
    MZR_LOG_WARN("The feedback service is not set; the feedback page is not shown.");
  }
  auto helper = std::make_shared<MZRLogUploadHelper>(std::string("FeedBackUpload"));
  helper->setShowDialog(false);
  helper->upload();
  if (!address) {
    showNotice(kNoFeedbackServiceKey, localized(kNoFeedbackServiceInformationKey));
  }
}

void KVPMainMenu::uploadLogAction(pal::Object*) {
  MZR_LOG_INFO(std::string("-[KVPPlatformDelegate(MainMenu) uploadLogAction:]"));
  auto helper = std::make_shared<MZRLogUploadHelper>(std::string("hotKeyUpload"));
  // Unlike the feedback action, this one was asked for by the user, so the helper may show its
  // dialog.
  helper->setShowDialog(true);
  helper->setKeyUpload(true);
  helper->upload();
  // Without an upload service the helper only packs the logs: say where the archive is.
  const pal::Value address = pal::Bundle::mainBundle()->objectForInfoDictionaryKey(kLogUploadAddressKey);
  if (!address.asString() || address.asString()->empty()) {
    std::string information = localized(kNoLogUploadInformationKey);
    const std::string folder = logArchiveFolder();
    // Puts the folder in place of the first "%@", two characters long. A translation without that
    // mark is shown as it is, without the folder.
    if (const auto at = information.find("%@"); at != std::string::npos) {
      information.replace(at, 2, folder);
    }
    showNotice(kNoLogUploadKey, information);
  }
}

// Builds the path from the caches folder, the bundle identifier and "LogUpload", with "player"
// standing in for a missing identifier. It only names the folder and does not create it, so it has
// to stay in step with where the helper puts its archive.
std::string KVPMainMenu::logArchiveFolder() {
  const auto identifier = pal::Bundle::mainBundle()->bundleIdentifier();
  return (std::filesystem::path(pal::StandardFolders::cachesDirectory()) /
          (identifier ? *identifier : std::string("player")) / "LogUpload")
      .string();
}

void KVPMainMenu::checkUpdateAction(pal::Object* sender) {
  if (const auto host = host_.lock()) {
    host->checkUpdate(sender);
  }
}

void KVPMainMenu::clearRecentDocuments(pal::Object*) {
  if (const auto host = host_.lock()) {
    host->clearRecentDocuments();
  }
}

void KVPMainMenu::openRecentDocument(pal::Object* sender) {
  const pal::MenuItem* item = asMenuItem(sender);
  const auto manager = playerManager();
  if (!item || !manager) {
    return;
  }
  // The identifier holds the absolute URL that updateRecentMenu stored there; the title would not
  // do, since it is only the file name.
  PlayerManagerFile::openFile(*manager, pal::URL::URLWithString(item->identifier()));
}

void KVPMainMenu::performClose(pal::Object*) {
  pal::Window* window = actionWindow();
  // The application's own windows close as their close button closes them, so they can be shown again.
  if (auto* screenWindow = dynamic_cast<KVPScreenWindow*>(window)) {
    // Calls close directly, not performClose. A null window fails both tests, so nothing happens
    // without one.
    screenWindow->close();
  } else if (window) {
    window->performClose();
  }
}

void KVPMainMenu::performMiniaturize(pal::Object*) {
  if (pal::Window* window = actionWindow()) {
    window->performMiniaturize();
  }
}

void KVPMainMenu::performZoom(pal::Object*) {
  if (pal::Window* window = actionWindow()) {
    window->performZoom();
  }
}

void KVPMainMenu::toggleFullScreen(pal::Object* sender) {
  const auto host = host_.lock();
  // Acts on the host's main window, not on actionWindow, so the player window changes even when
  // another window has the focus.
  if (const auto window = host ? host->mainWindow() : nullptr) {
    WindowTop::toggleFullScreen(*window, refOf(sender));
  }
}

void KVPMainMenu::hide(pal::Object*) {
  const auto host = host_.lock();
  if (const auto window = host ? host->mainWindow() : nullptr) {
    // Hiding is done by minimizing the main window; other windows are left as they are.
    // unhideAllApplications is the counterpart and restores that same window.
    window->performMiniaturize();
  }
}

void KVPMainMenu::unhideAllApplications(pal::Object*) {
  const auto host = host_.lock();
  if (const auto window = host ? host->mainWindow() : nullptr) {
    window->deminiaturize();
  }
}

void KVPMainMenu::terminate(pal::Object* sender) {
  // Quitting is left to the host; without one the request has no effect.
  if (const auto host = host_.lock()) {
    host->terminate(sender);
  }
}
