/*
 * Builds rows 0 to 7 of the player's context menu and handles the clicks of those that act on
 * their own. Each constructor hands the base an index, a look and a fit flag; when the row loads,
 * the base fills it from currentLook, lets refreshState set its enabled state and then fits it.
 * Rows whose wording depends on the window override currentLook, so that state is read at load and
 * not stored in the row. Click handlers look up the player window or manager at the moment of use,
 * and work that finishes later returns through weak references to the row.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerTopMenuItems.h"

#include "CocoaZenbarPlayer/Core/ZNPMediaInfoGenerator.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "KVPPlatform/GUIs/Common/KVPFileInfoWindowController.h"
#include "KVPPlatform/GUIs/Common/KVPOpenPanel.h"
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuSupport.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "KVPPlatform/PlaylistManager/PlayerManagerOperations.h"
#include "pal/dispatch/DispatchQueue.h"

namespace support = KVPPlayerMenuSupport;

KVPPlayerTopMenuItem::KVPPlayerTopMenuItem(std::int64_t index, Look look, bool fits)
    : KVPPlayerPlacedMenuItem({index, false, std::nullopt}, look), fits_(fits) {}

void KVPPlayerTopMenuItem::menuItemViewDidLoad() {
  // currentLook is virtual, so it is asked here and not in the constructor, where the base version
  // would answer. The full-screen and pin rows depend on this: they are constructed with null icon
  // names and get their real ones only from their overrides.
  fill(currentLook());
  refreshState();
  // Fitting comes last because it measures the title just filled in. The Playback row is the one
  // that passes false and keeps its size.
  if (fits_) {
    sizeToFit();
  }
}

void KVPPlayerTopMenuItem::enableUnlessPlayerInError() {
  setRowEnable(!support::playerInError(*this));
}

// ---- File Open ----

KVPPlayerFinderMenuItem::KVPPlayerFinderMenuItem()
    : KVPPlayerTopMenuItem(
          0,
          {"打开", "File Open", "ico_Popout_folder_open_normal", "ico_Popout_folder_open_hover"},
          true) {}

void KVPPlayerFinderMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  const pal::Ref<KVPOpenPanel> panel = KVPOpenPanel::mediaFileOpenPanel();
  // The handler holds the panel: nothing else keeps it while its sheet is up.
  panel->beginMediaFileOpenPanelSheetModalForWindow(
      support::playerWindow(*this),
      [panel, weak = pal::Weak<KVPPlayerFinderMenuItem>(sharedFrom<KVPPlayerFinderMenuItem>())](
          const std::vector<pal::URL>& urls) {
        // The row may be gone by the time the sheet ends, so it is held weakly. The manager is
        // looked up only after the choice, so the files go to the one the row's player has then.
        auto self = weak.lock();
        if (!self || urls.empty()) {
          return;
        }
        if (auto manager = support::playerManager(*self)) {
          PlayerManagerFile::openFiles(*manager, urls);
        }
      });
}

// ---- Full screen ----

KVPEnterFullScreenMenuItem::KVPEnterFullScreenMenuItem()
    : KVPPlayerTopMenuItem(1, {"进入全屏", "Enter FullScreen", nullptr, nullptr}, true) {}

KVPPlayerTopMenuItem::Look KVPEnterFullScreenMenuItem::currentLook() const {
  const pal::Window* window = support::playerWindow(*this);
  // With no window the row offers to enter full screen, and its click then does nothing.
  if (window && WindowTop::isFullScreen(*window)) {
    return {"退出全屏", "Exit FullScreen", "ico_Popou_exit_fullscreen_normal",
            "ico_Popou_exit_fullscreen_hover"};
  }
  return {"进入全屏", "Enter FullScreen", "ico_Popou_fullscreen_normal", "ico_Popou_fullscreen_hover"};
}

void KVPEnterFullScreenMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  if (pal::Window* window = support::playerWindow(*this)) {
    WindowTop::toggleFullScreen(*window, sharedFrom<pal::Object>());
  }
}

// ---- Pin on top ----

KVPWindowFontMenuItem::KVPWindowFontMenuItem()
    : KVPPlayerTopMenuItem(2, {"在最前", "Pin Window", nullptr, nullptr}, true) {}

KVPPlayerTopMenuItem::Look KVPWindowFontMenuItem::currentLook() const {
  const pal::Window* window = support::playerWindow(*this);
  if (window && WindowTop::fontTop(*window)) {
    return {"退出在最前", "Unpin Window", "ico_Popou_off_topmost_normal", "ico_Popou_off_topmost_hover"};
  }
  return {"在最前", "Pin Window", "ico_Popou_topmost_normal", "ico_Popou_topmost_hover"};
}

void KVPWindowFontMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  if (pal::Window* window = support::playerWindow(*this)) {
    // Inverts the window's state at the click, not the one drawn at load, so a pin changed while
    // the menu was open is still toggled correctly.
    WindowTop::setFontTop(*window, !WindowTop::fontTop(*window));
  }
}

// ---- Submenus ----

KVPPlayerPlayMenu::KVPPlayerPlayMenu()
    : KVPPlayerTopMenuItem(3,
                           {"播放", "Playback", "ico_Popout_play_normal", "ico_Popout_play_hover"},
                           false) {}

KVPPlayerScreenMenuItem::KVPPlayerScreenMenuItem()
    : KVPPlayerTopMenuItem(4,
                           {"画面", "Content Mode", "ico_settings_photo_normal", "ico_settings_photo_hover"},
                           true) {}

KVPPlayerVoiceMenuItem::KVPPlayerVoiceMenuItem()
    : KVPPlayerTopMenuItem(5,
                           {"声音", "Audio", "ico_settings_voice_normal", "ico_settings_voice_hover"},
                           true) {}

KVPPlayerSubtitleMenuItem::KVPPlayerSubtitleMenuItem()
    : KVPPlayerTopMenuItem(
          6,
          {"字幕", "Subtitles", "ico_settings_subtitle_normal", "ico_settings_subtitle_hover"},
          true) {}

// ---- Media information ----

KVPFileInfomationMenuItem::KVPFileInfomationMenuItem()
    : KVPPlayerTopMenuItem(7,
                           {"文件信息", "Media Info", "ico_Popou_info_normal", "ico_Popou_info_hover"},
                           true) {}

namespace {

// A null array and an empty one both count as streams not known yet.
bool hasStreams(const pal::Value& infos) {
  const pal::Array* list = infos.asArray();
  return list && !list->empty();
}

}  // namespace

void KVPFileInfomationMenuItem::menuClickAction(pal::MenuItem& /*sender*/) {
  const auto manager = support::playerManager(*this);
  // An entry of any class other than ZNPPlayerItem becomes null in the cast and ends the click
  // quietly, just as a missing manager or media item does.
  const auto entry =
      manager ? std::dynamic_pointer_cast<ZNPPlayerItem>(manager->currentPlayerItem()) : nullptr;
  const auto media = entry ? entry->mediaItem() : nullptr;
  if (!media) {
    return;
  }
  // One filled list is enough: an audio file has no video streams to wait for.
  if (hasStreams(media->videoInfos()) || hasStreams(media->audioInfos())) {
    showInformation(media);
    return;
  }
  // The manager cannot be null here, since the media item was reached through it. The completion
  // handler captures the generator too, which keeps it alive as long as the handler exists.
  const auto generator = manager->mediaInfoGeneratorForMediaItem(media);
  if (!generator) {
    return;
  }
  // The generator stores what it found in the media item, so the window is shown after a failed run too.
  generator->generateMediaInfoWithCompletionHandler(
      [weak = pal::Weak<KVPFileInfomationMenuItem>(sharedFrom<KVPFileInfomationMenuItem>()),
       weakMedia = pal::Weak<ZNPMediaItem>(media),
       generator](const pal::Dictionary&, const pal::Ref<pal::Error>&) {
        // Window work belongs on the main queue. The weak references are locked inside the queued
        // block, because the row or the media item may go while it waits.
        pal::DispatchQueue::main()->async([weak, weakMedia] {
          auto self = weak.lock();
          auto media = weakMedia.lock();
          if (self && media) {
            self->showInformation(media);
          }
        });
      });
}

void KVPFileInfomationMenuItem::showInformation(const pal::Ref<ZNPMediaItem>& mediaItem) {
  const auto controller = KVPFileInfoWindowController::defaultWindow();
  controller->updateWithMediaItem(mediaItem);
  const auto& infoWindow = controller->window();
  pal::Window* player = support::playerWindow(*this);
  auto* playerScreenWindow = dynamic_cast<KVPScreenWindow*>(player);
  if (infoWindow && playerScreenWindow) {
    const pal::Rect outer = playerScreenWindow->screenFrame();
    const pal::Rect inner = infoWindow->screenFrame();
    // Centres one screen frame in the other: a player at x 100 and 800 wide with an information
    // window 300 wide gives 100 + 400 - 150 = 350. If the player window is not a KVPScreenWindow,
    // this step is skipped and centerIn below is null.
    infoWindow->setFrameOrigin({outer.origin.x + outer.size.width / 2 - inner.size.width / 2,
                                outer.origin.y + outer.size.height / 2 - inner.size.height / 2});
  }
  if (infoWindow) {
    infoWindow->setLevel(KVPScreenWindow::kFloatingWindowLevel);
  }
  const pal::Ref<KVPScreenWindow> centerIn =
      playerScreenWindow ? playerScreenWindow->sharedFrom<KVPScreenWindow>() : nullptr;
  controller->showWindow(sharedFrom<pal::Object>(), centerIn);
}
