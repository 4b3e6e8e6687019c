/*
 * Clears a playlist in three stages: pause at once, ask in a sheet, then act in a completion that
 * may run after the call has returned. The stages share state only through what the completion
 * captures, so the shared instance carries nothing from one request to the next.
 */
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistClearController.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Bundle.h"

const std::shared_ptr<KVPPlaylistClearController>& KVPPlaylistClearController::shared() {
  static const auto controller = std::make_shared<KVPPlaylistClearController>();
  return controller;
}

// "OK" has to stay the first button: the completion compares the response with
// kFirstButtonResponse, so swapping the two would make "Cancel" clear the list.
KVPDesktop::Alert KVPPlaylistClearController::confirmClearAlertContent() {
  KVPDesktop::Alert alert;
  alert.style = KVPDesktop::AlertStyle::Warning;
  alert.message = localized("Are you sure to clear all the files in the list?");
  alert.buttons = {localized("OK"), localized("Cancel")};
  return alert;
}

void KVPPlaylistClearController::removeAllPlayerItemsWithConfirmSheetForWindow(ZNPPlaylist& playlist,
                                                                               pal::Window* window) {
  auto manager = playlist.playerManager();
  pal::Ref<ZNPPlayerController> controller = manager ? manager->playerController() : nullptr;
  auto list = playlist.sharedFrom<ZNPPlaylist>();
  // A missing controller counts as paused. That skips the pause below, which would go through a
  // null pointer, and later keeps the answer from resuming anything.
  const bool wasPaused =
      !controller || controller->valueForPropertyKey(ZNPPlayerIsPausedPropertyKey).boolValue();
  if (!wasPaused) {
    controller->sendActionType(ZNPPlayerPauseActionType, list);
  }

  // The sheet may outlive the list's screen: the answer holds the list and the controller weakly.
  pal::Weak<ZNPPlaylist> weakList = list;
  pal::Weak<ZNPPlayerController> weakController = controller;
  KVPDesktop::AlertCompletion answer = [weakList, weakController, wasPaused](long response) {
    if (response == kFirstButtonResponse) {
      // The clearing waits for a later turn of the main queue, after the completion has returned.
      // The list may be released in between, so the weak references are locked only inside the
      // block.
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

  KVPDesktop::current()->beginAlert(window, confirmClearAlertContent(), std::move(answer));
}
