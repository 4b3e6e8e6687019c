/*
 * Sends a screenshot action on a click and keeps the button's enabled state in step with the
 * loaded media. A finished load starts a query for the video streams, whose answer may come on
 * another thread. That answer and the errors without a component key both end in
 * setButtonEnabledOnMainThread, the one place that changes the state.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlCamera.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "pal/dispatch/MainThread.h"

namespace {

constexpr unsigned kAspectDid = 1;

}  // namespace

void KVPPlayerControlCamera::clickButton(pal::Control& /*sender*/) {
  if (auto controller = playerController()) {
    controller->sendActionType(ZNPPlayerScreenshotActionType, sharedFrom<pal::Object>());
  }
}

void KVPPlayerControlCamera::registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& /*context*/) {
  if (auto controller = playerController()) {
    controller->addMonitor(sharedFrom<KVPPlayerControlCamera>(), ZNPPlayerMediaLoaderComponentKey);
  }
}

// Callable from any thread: button() may create the button, so even that call is left to the main
// thread.
void KVPPlayerControlCamera::setButtonEnabledOnMainThread(bool enabled) {
  pal::MainThread::run(
      [weak = pal::Weak<KVPPlayerControlCamera>(sharedFrom<KVPPlayerControlCamera>()), enabled] {
        if (auto self = weak.lock()) {
          self->button()->setEnabled(enabled);
        }
      });
}

void KVPPlayerControlCamera::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                                  const ZNPPlayerActor& /*actor*/) {
  if (message.actionType() != ZNPPlayerLoadMediaActionType || message.aspect() != kAspectDid) {
    return;
  }
  // Weak, so a pending query neither keeps the element alive nor touches it after it has gone.
  const pal::Weak<KVPPlayerControlCamera> weak = sharedFrom<KVPPlayerControlCamera>();
  currentPlayItemVideoInfo([weak](const std::optional<pal::Array>& videoInfos) {
    // No list and an empty list both count as no video.
    const bool hasVideo = videoInfos && !videoInfos->empty();
    if (!hasVideo) {
      MZR_LOG_INFO("voideInfo is nil");
    }
    if (auto self = weak.lock()) {
      self->setButtonEnabledOnMainThread(hasVideo);
    }
  });
}

void KVPPlayerControlCamera::receiveErrorMessage(const ZNPPlayerErrorMessage& message,
                                                 const ZNPPlayerActor& /*actor*/) {
  if (!message.componentKey()) {
    setButtonEnabledOnMainThread(false);
  }
}
