/*
 * Carries out volume and mute actions on the engine adapter and reports them through the player.
 * An action runs in a fixed order: the message with 0, the adapter call, a property message if the
 * value read back shows a change, then the message with 1. Without an adapter both action messages
 * still go out and the middle part is skipped; without a Vorta player nothing happens at all.
 */
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerVolumeComponent.h"

#include <algorithm>

#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"

const ZNPPlayerComponentClass& ZNPVortaPlayerVolumeComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<ZNPVortaPlayerVolumeComponent>(
      "ZNPVortaPlayerVolumeComponent", &ZNPPlayerVolumeComponent::classObject(),
      {.respondsToPlayer = ZNPVortaPlayer::servesPlayer});
  return cls;
}

pal::Ref<MZRVortaPlayerAdapter> ZNPVortaPlayerVolumeComponent::adapter() const {
  return ZNPVortaPlayer::adapterForComponent(*this);
}

double ZNPVortaPlayerVolumeComponent::volume() const {
  auto adapter = this->adapter();
  return adapter ? static_cast<double>(adapter->volume()) * volumeRange().maximum : 0.0;
}

bool ZNPVortaPlayerVolumeComponent::hasMuted() const {
  auto adapter = this->adapter();
  return adapter && adapter->isMuted();
}

// The factor scale is maximum, 100, while targets may rise to extreme, 1000: a payload of 1500 is
// clamped to 1000 and reaches the adapter as factor 10.
ZNPPlayerVolumeRange ZNPVortaPlayerVolumeComponent::volumeRange() const {
  return {0, 100, 1000};
}

void ZNPVortaPlayerVolumeComponent::updateWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  const ZNPPlayerVolumeRange range = volumeRange();
  const double target = std::clamp(action->payload().doubleValue(), range.minimum, range.extreme);
  player->announceAction(action, 0, target);
  auto adapter = player->playerAdapter();
  const double before = volume();
  // Target 30 is stored as the float 0.3 and reads back as about 30.000001, so repeating it passes
  // this test and sets the adapter again. The second comparison then finds no movement and sends
  // no property message.
  if (adapter && before != target) {
    adapter->setVolume(static_cast<float>(target / range.maximum));
    // The adapter keeps a 32-bit factor, so the volume read back is rarely the target to the last bit;
    // whatever it now is gets announced when it moved.
    const double after = volume();
    if (after != before) {
      player->sendMessage(player->emptyPropertyMessageWithPropertyKeyPath(ZNPPlayerVolumePropertyKey, after));
    }
  }
  player->announceAction(action, 1, target);
}

void ZNPVortaPlayerVolumeComponent::mutedWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  const bool flag = action->payload().boolValue();
  player->announceAction(action, 0, action->payload());
  auto adapter = player->playerAdapter();
  if (adapter && hasMuted() != flag) {
    adapter->setMute(flag);
    if (hasMuted() == flag) {
      player->sendMessage(player->emptyPropertyMessageWithPropertyKeyPath(ZNPPlayerMutedPropertyKey, flag));
    }
  }
  // Reports the state read back rather than the requested flag; with no adapter that is false.
  player->announceAction(action, 1, hasMuted());
}
