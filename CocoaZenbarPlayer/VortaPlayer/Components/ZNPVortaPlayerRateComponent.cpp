/*
 * Playback rate for the Vorta engine. The getter reads the adapter live, and an update sets the
 * engine only when the rate differs, with a property message between the action's two phases.
 */
#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerRateComponent.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"

const ZNPPlayerComponentClass& ZNPVortaPlayerRateComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<ZNPVortaPlayerRateComponent>(
      "ZNPVortaPlayerRateComponent", &ZNPPlayerRateComponent::classObject(),
      {.respondsToPlayer = ZNPVortaPlayer::servesPlayer});
  return cls;
}

pal::Ref<MZRVortaPlayerAdapter> ZNPVortaPlayerRateComponent::adapter() const {
  return ZNPVortaPlayer::adapterForComponent(*this);
}

double ZNPVortaPlayerRateComponent::rate() const {
  auto adapter = this->adapter();
  return adapter ? static_cast<double>(adapter->rate()) : 0.0;
}

ZNPPlayerRateRange ZNPVortaPlayerRateComponent::validRateRange() const {
  // A fixed range, the same with or without an adapter.
  return {0.0, 2.0};
}

void ZNPVortaPlayerRateComponent::updateWithAction(const pal::Ref<ZNPPlayerAction>& action) {
  auto player = std::dynamic_pointer_cast<ZNPVortaPlayer>(this->player());
  if (!player) {
    return;
  }
  // Narrowed to float so that both sides of the comparison have the same precision. A payload of
  // 1.1 as a double is not equal to 1.1f widened to double, so comparing doubles would see a
  // change where there is none.
  const float value = static_cast<float>(action->payload().doubleValue());
  player->announceAction(action, 0, action->payload());
  auto adapter = player->playerAdapter();
  // A comparison with NaN is false, so NaN always counts as a change.
  if (adapter && !(static_cast<float>(rate()) == value)) {
    adapter->setRate(value);
    player->sendMessage(player->emptyPropertyMessageWithPropertyKeyPath(ZNPPlayerRatePropertyKey, value));
  }
  player->announceAction(action, 1, action->payload());
}
