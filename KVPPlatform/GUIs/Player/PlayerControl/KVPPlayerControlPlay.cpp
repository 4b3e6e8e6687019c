/*
 * Keeps the play/pause button in step with the player's status and turns clicks into play or pause
 * actions. A click never changes the look itself: it sends an action, and the look changes when
 * the status message comes back through receivePropertyMessage.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlPlay.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "KVPEngine/DataReport/MZRDataReportResponder.h"
#include "pal/dispatch/MainThread.h"

void KVPPlayerControlPlay::buttonDidLoad(KVPPlayerControlButton& button) {
  button.setFocusRingType(KVPPlayerControlButton::FocusRingType::None);
  button.setBordered(false);
  MZRDataReportResponder::setDataReportActionParentName(button.sharedFrom<pal::Object>(),
                                                        std::string("播放/暂停"));
}

// The look names what a click would do, not what the player is doing.
void KVPPlayerControlPlay::updateWithPlayerStatus(bool playing) {
  if (playing) {
    button()->applyLook("Pause", "Pause", "暂停");
  } else {
    button()->applyLook("play", "Play", "播放");
  }
}

void KVPPlayerControlPlay::registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& /*context*/) {
  if (auto controller = playerController()) {
    controller->addMonitor(sharedFrom<KVPPlayerControlPlay>(), ZNPPlayerStatusComponentKey);
  }
}

void KVPPlayerControlPlay::clickPlay(pal::Control& /*sender*/) {
  auto controller = playerController();
  if (!controller) {
    return;
  }
  // The status is read from the controller at click time rather than from the button's look, which
  // may lag behind it.
  const bool playing =
      ZNPPlayerStatusFromValue(controller->valueForPropertyKey(ZNPPlayerStatusPropertyKey)) ==
      ZNPPlayerStatus::Playing;
  controller->sendActionType(playing ? ZNPPlayerPauseActionType : ZNPPlayerPlayActionType,
                             sharedFrom<pal::Object>());
}

void KVPPlayerControlPlay::receivePropertyMessage(const ZNPPlayerPropertyMessage& message,
                                                  const ZNPPlayerActor& /*actor*/) {
  if (message.keyPath() != ZNPPlayerStatusPropertyKey) {
    return;
  }
  // Reduced to a bool before the hop to the main thread, so the block does not hold on to the
  // message reference.
  const bool playing = ZNPPlayerStatusFromValue(message.value()) == ZNPPlayerStatus::Playing;
  pal::MainThread::run([weak = pal::Weak<KVPPlayerControlPlay>(sharedFrom<KVPPlayerControlPlay>()), playing] {
    if (auto self = weak.lock()) {
      self->updateWithPlayerStatus(playing);
    }
  });
}
