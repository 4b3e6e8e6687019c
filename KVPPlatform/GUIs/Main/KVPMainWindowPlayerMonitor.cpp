/*
 * Turns the player's messages into effects outside the player: calls on the window's host, stored
 * preferences, the display sleep switch and the write-back of the playlist entry. Creating the
 * monitor only stores two weak references, so registerPlayerControllerMonitor has to follow before
 * messages arrive. receiveActionMessage sorts actions by type and aspect, with aspect 0 of a load
 * leading to loadWillStart and any other to loadDidFinish. The gravity and enhancement preferences
 * travel both ways: they are sent to the controller when a load starts and stored again when their
 * actions arrive with aspect 1.
 */
#include "KVPPlatform/GUIs/Main/KVPMainWindowPlayerMonitor.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "KVPBaseKit/Device/MZRDevice.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/PlaylistManager/PlayerManagerOperations.h"
#include "pal/dispatch/MainThread.h"

pal::Ref<KVPMainWindowPlayerMonitor> KVPMainWindowPlayerMonitor::monitorWithPlayerManager(
    const pal::Ref<ZNPPlayerManager>& manager,
    const pal::Ref<KVPMainWindowPlayerHost>& host) {
  // Without a manager the result is null, so the caller has to test it before registering.
  return manager ? std::make_shared<KVPMainWindowPlayerMonitor>(manager, host) : nullptr;
}

KVPMainWindowPlayerMonitor::KVPMainWindowPlayerMonitor(const pal::Ref<ZNPPlayerManager>& manager,
                                                       const pal::Ref<KVPMainWindowPlayerHost>& host)
    : manager_(manager), host_(host) {}

// Separate from the constructor because sharedFrom needs an object that a shared pointer already
// owns.
void KVPMainWindowPlayerMonitor::registerPlayerControllerMonitor() {
  auto manager = manager_.lock();
  if (!manager) {
    return;
  }
  auto self = sharedFrom<KVPMainWindowPlayerMonitor>();
  auto monitor = std::static_pointer_cast<ZNPPlayerMonitor>(self);
  // The same object is added under each of the four keys, so the messages of all these components
  // meet in the two receive methods.
  for (const char* key : {ZNPPlayerMediaLoaderComponentKey, ZNPPlayerSubtitleComponentKey,
                          ZNPPlayerStatusComponentKey, ZNPPlayerPictureComponentKey}) {
    manager->playerController()->addMonitor(monitor, key);
  }
}

void KVPMainWindowPlayerMonitor::onMain(std::function<void(KVPMainWindowPlayerHost&)> block) const {
  pal::MainThread::run(host_, std::move(block));
}

void KVPMainWindowPlayerMonitor::loadWillStart(ZNPPlayerManager& manager) {
  onMain([](KVPMainWindowPlayerHost& host) { host.showPlayerScene(); });
  ZNPPlayerController& controller = *manager.playerController();
  ItemStatus::loadPlayAttributesForm(controller, manager.currentPlayerItem());
  auto storage = KVPPStorageManager::shared();
  auto self = sharedFrom<pal::Object>();
  controller.sendActionType(ZNPPlayerPictureGravityActionType, self,
                            storage->preferenceValueForKey(KVPPreferencePlaybackContentGravity));
  const bool enhance = storage->preferenceValueForKey(KVPPreferenceVideoAutoEnhance).boolValue();
  // The action is sent only when the stored choice and the player's state differ: stored true with
  // current false sends true, while two equal values send nothing.
  if (enhance != controller.valueForPropertyKey(ZNPPlayerPicturePerformanceEnhancedPropertyKey).boolValue()) {
    controller.sendActionType(ZNPPlayerPictureEnhanceActionType, self, pal::Value(enhance));
  }
}

void KVPMainWindowPlayerMonitor::loadDidFinish(ZNPPlayerManager& manager) {
  MZRDevice::displaySleepEnabled(false);
  auto item = manager.currentPlayerItem();
  ItemStatus::loadMediaAttributesForm(*manager.playerController(), item);
  // Incognito holds back only the recent document. The display setting and the media attributes
  // above are applied in either case.
  if (KVPPStorageManager::shared()->preferenceValueForKey(KVPPreferenceIncognitoState).boolValue()) {
    return;
  }
  auto url = item && item->mediaItem() ? item->mediaItem()->URL() : std::nullopt;
  if (url) {
    // The URL is copied into the block, which may run on the main queue after this method has
    // returned.
    onMain([url = *url](KVPMainWindowPlayerHost& host) { host.noteNewRecentDocumentURL(url); });
  }
}

void KVPMainWindowPlayerMonitor::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                                      const ZNPPlayerActor&) {
  // The locked reference keeps the manager alive until the message has been handled.
  auto manager = manager_.lock();
  if (!manager) {
    return;
  }
  const std::string& type = message.actionType();
  const unsigned aspect = message.aspect();
  auto host = host_.lock();
  if (type == ZNPPlayerLoadMediaActionType) {
    aspect == 0 ? loadWillStart(*manager) : loadDidFinish(*manager);
  } else if (type == ZNPPlayerUnloadMediaActionType) {
    if (aspect == 0) {
      // The subtitle calls go straight to the host on the thread that sent the message, not
      // through onMain, so a host must be ready for them off the main thread.
      if (host) {
        host->setReadyForSubtitle(false);
      }
      PlayerManagerSynchronize::synchronize(*manager);
    } else {
      // The counterpart of the call in loadDidFinish: the display may sleep again once the media
      // is unloaded.
      MZRDevice::displaySleepEnabled(true);
      manager->playerController()->sendActionType(ZNPPlayerPictureMatrixActionType,
                                                  sharedFrom<pal::Object>());
    }
  } else if (aspect != 1) {
    // Loading and unloading are dealt with above. The types below count only with aspect 1, so a
    // gravity action with aspect 0 leaves the stored preference as it is.
    return;
  } else if (type == ZNPPlayerInitializeInternalSubtitlesActionType) {
    if (host) {
      host->setReadyForSubtitle(true);
      host->loadSubtitleFrom(manager->currentPlayerItem());
    }
  } else if (type == ZNPPlayerPictureGravityActionType) {
    KVPPStorageManager::shared()->setPreferenceValue(message.body(), KVPPreferencePlaybackContentGravity);
  } else if (type == ZNPPlayerPictureEnhanceActionType) {
    // The body is reduced to a plain boolean before it is stored, whereas the gravity value above
    // is stored as it came. loadWillStart reads both at the next load.
    KVPPStorageManager::shared()->setPreferenceValue(pal::Value(message.body().boolValue()),
                                                     KVPPreferenceVideoAutoEnhance);
  }
}

void KVPMainWindowPlayerMonitor::receivePropertyMessage(const ZNPPlayerPropertyMessage& message,
                                                        const ZNPPlayerActor&) {
  // The core reports every change of the completion flag; only its rise ends a play.
  if (message.keyPath() != ZNPPlayerPlayDidCompletePropertyKey || !message.value().boolValue()) {
    return;
  }
  // The same write-back as at unload, so an entry that plays to its end and is then unloaded goes
  // through it twice.
  if (auto manager = manager_.lock()) {
    PlayerManagerSynchronize::synchronize(*manager);
  }
}
