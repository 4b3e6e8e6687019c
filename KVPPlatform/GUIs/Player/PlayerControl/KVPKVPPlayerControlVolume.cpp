#include "KVPPlatform/GUIs/Player/PlayerControl/KVPKVPPlayerControlVolume.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "pal/dispatch/MainThread.h"

namespace {

constexpr unsigned kVolumeAspectWill = 0;

}  // namespace

pal::Ref<pal::View> KVPKVPPlayerControlVolume::elementView() {
  if (!KVPPlayerControlElement::elementView()) {
    auto view = KVPPlayerVolumnControlView::make();
    view->setDelegate(sharedFrom<KVPKVPPlayerControlVolume>());
    setElementView(view);
    // A new view (the control bar is rebuilt for every entry) shows the player as it is: making it must
    // not take back the user's mute.
    updateVolumnViewState(volumeProperty(), false);
    updateMuteState(mutedProperty());
  }
  return KVPPlayerControlElement::elementView();
}

KVPPlayerVolumnControlView& KVPKVPPlayerControlVolume::volumnView() {
  return static_cast<KVPPlayerVolumnControlView&>(*elementView());
}

bool KVPKVPPlayerControlVolume::mutedProperty() const {
  auto controller = playerController();
  return controller && controller->valueForPropertyKey(ZNPPlayerMutedPropertyKey).boolValue();
}

float KVPKVPPlayerControlVolume::volumeProperty() const {
  auto controller = playerController();
  return controller
             ? static_cast<float>(controller->valueForPropertyKey(ZNPPlayerVolumePropertyKey).doubleValue())
             : 0.0f;
}

void KVPKVPPlayerControlVolume::registerPlayerMoniter(const pal::Ref<KVPPlayerContext>& /*context*/) {
  if (auto controller = playerController()) {
    controller->addMonitor(sharedFrom<KVPKVPPlayerControlVolume>(), ZNPPlayerVolumeComponentKey);
  }
}

void KVPKVPPlayerControlVolume::updateVolumnViewState(double volume, bool unmute) {
  pal::MainThread::run(
      [weak = pal::Weak<KVPKVPPlayerControlVolume>(sharedFrom<KVPKVPPlayerControlVolume>()), volume, unmute] {
        auto self = weak.lock();
        if (!self) {
          return;
        }
        self->volumnView().setValue(volume);
        auto controller = self->playerController();
        if (unmute && self->mutedProperty()) {
          controller->sendActionType(ZNPPlayerMuteActionType, self, pal::Value(false));
        }
      });
}

void KVPKVPPlayerControlVolume::updateMuteState(bool mute) {
  pal::MainThread::run(
      [weak = pal::Weak<KVPKVPPlayerControlVolume>(sharedFrom<KVPKVPPlayerControlVolume>()), mute] {
        if (auto self = weak.lock()) {
          self->volumnView().setMute(mute);
        }
      });
}

void KVPKVPPlayerControlVolume::receivePropertyMessage(const ZNPPlayerPropertyMessage& message,
                                                       const ZNPPlayerActor& /*actor*/) {
  // The values are read back from the controller: the message may be older than what it answers now.
  // A volume the player reports (as it does when it opens a file) is no change of the user's: it keeps the
  // mute.
  if (message.keyPath() == ZNPPlayerVolumePropertyKey) {
    updateVolumnViewState(volumeProperty(), false);
  } else if (message.keyPath() == ZNPPlayerMutedPropertyKey) {
    updateMuteState(mutedProperty());
  }
}

void KVPKVPPlayerControlVolume::receiveActionMessage(const ZNPPlayerActionMessage& message,
                                                     const ZNPPlayerActor& /*actor*/) {
  // The slider shows a new volume before the player has applied it.
  if (message.actionType() == ZNPPlayerVolumeActionType && message.aspect() == kVolumeAspectWill) {
    updateVolumnViewState(static_cast<float>(message.body().doubleValue()), true);
  }
}

void KVPKVPPlayerControlVolume::volumnValueDidChanged(KVPPlayerVolumnControlView& /*view*/, double value) {
  if (auto controller = playerController()) {
    controller->sendActionType(ZNPPlayerVolumeActionType, sharedFrom<pal::Object>(), pal::Value(value));
  }
}

void KVPKVPPlayerControlVolume::muteDidChanged(KVPPlayerVolumnControlView& /*view*/, bool mute) {
  if (auto controller = playerController()) {
    controller->sendActionType(ZNPPlayerMuteActionType, sharedFrom<pal::Object>(), pal::Value(mute));
  }
}
