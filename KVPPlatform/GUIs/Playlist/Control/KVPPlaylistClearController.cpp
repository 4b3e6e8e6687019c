#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistClearController.h"

#include <mutex>

#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Bundle.h"

namespace {

std::mutex& presenterMutex() {
  static std::mutex mutex;
  return mutex;
}

KVPPlaylistClearController::Presenter& installedPresenter() {
  static KVPPlaylistClearController::Presenter presenter;
  return presenter;
}

}  // namespace

void KVPPlaylistClearController::setPresenter(Presenter presenter) {
  std::lock_guard lock(presenterMutex());
  installedPresenter() = std::move(presenter);
}

const std::shared_ptr<KVPPlaylistClearController>& KVPPlaylistClearController::shared() {
  static const auto controller = std::make_shared<KVPPlaylistClearController>();
  return controller;
}

KVPPlaylistClearController::AlertContent KVPPlaylistClearController::confirmClearAlertContent() {
  AlertContent content;
  content.style = 0;
  content.messageText = localized("Are you sure to clear all the files in the list?");
  content.buttonTitles = {localized("OK"), localized("Cancel")};
  return content;
}

void KVPPlaylistClearController::removeAllPlayerItemsWithConfirmSheetForWindow(ZNPPlaylist& playlist,
                                                                               pal::Window* window) {
  auto manager = playlist.playerManager();
  pal::Ref<ZNPPlayerController> controller = manager ? manager->playerController() : nullptr;
  auto list = playlist.sharedFrom<ZNPPlaylist>();
  const bool wasPaused =
      !controller || controller->valueForPropertyKey(ZNPPlayerIsPausedPropertyKey).boolValue();
  if (!wasPaused) {
    controller->sendActionType(ZNPPlayerPauseActionType, list);
  }

  // The sheet may outlive the list's screen: the answer holds the list and the controller weakly.
  pal::Weak<ZNPPlaylist> weakList = list;
  pal::Weak<ZNPPlayerController> weakController = controller;
  CompletionHandler answer = [weakList, weakController, wasPaused](long response) {
    if (response == kFirstButtonResponse) {
      pal::DispatchQueue::main()->async([weakList, weakController] {
        auto list = weakList.lock();
        if (!list) {
          return;
        }
        // Unloading first writes the current entry's state back while it is still in the list.
        if (auto controller = weakController.lock()) {
          controller->loadPlayerItem(nullptr);
        }
        list->removeAllPlayerItems();
      });
      return;
    }
    auto controller = weakController.lock();
    if (controller && !wasPaused) {
      controller->sendActionType(ZNPPlayerPlayActionType, weakList.lock());
    }
  };

  Presenter presenter;
  {
    std::lock_guard lock(presenterMutex());
    presenter = installedPresenter();
  }
  if (!presenter) {
    MZR_LOG_WARN("No window host to ask whether to clear the playlist; it stays as it is");
    answer(0);
    return;
  }
  presenter(window, confirmClearAlertContent(), std::move(answer));
}
