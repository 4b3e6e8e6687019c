#include "CocoaZenbarPlayer/VortaPlayer/Components/ZNPVortaPlayerStatusComponent.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerEventMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"

const ZNPPlayerComponentClass& ZNPVortaPlayerStatusComponent::classObject() {
  static const auto& cls = ZNPPlayerComponentClass::define<ZNPVortaPlayerStatusComponent>(
      "ZNPVortaPlayerStatusComponent", &ZNPPlayerStatusComponent::classObject(),
      {.receivableEventTypes = {{ZNPVortaPlayerStatusChangedEventType}},
       .respondsToPlayer = ZNPVortaPlayer::servesPlayer});
  return cls;
}

pal::Ref<MZRVortaPlayerAdapter> ZNPVortaPlayerStatusComponent::adapter() const {
  return ZNPVortaPlayer::adapterForComponent(*this);
}

std::int64_t ZNPVortaPlayerStatusComponent::status() const {
  auto adapter = this->adapter();
  if (!adapter) {
    return ZNPPlayerStatusValue(ZNPPlayerStatus::Idle);
  }
  if (adapter->error()) {
    return ZNPPlayerStatusValue(ZNPPlayerStatus::EngineError);
  }
  return ZNPPlayerStatusValue(ZNPPlayerStatusFromEngineStatus(adapter->status()));
}

bool ZNPVortaPlayerStatusComponent::playDidComplete() const {
  auto adapter = this->adapter();
  return adapter && adapter->playDidComplete();
}

void ZNPVortaPlayerStatusComponent::handlerEventMessage(const pal::Ref<ZNPPlayerEventMessage>& message) {
  if (!message || message->eventType() != ZNPVortaPlayerStatusChangedEventType) {
    return;
  }
  auto player = this->player();
  auto adapter = this->adapter();
  if (!player) {
    return;
  }
  // The status the engine reported with this event, not the one it has by the time the main queue runs:
  // read late, two quick changes would both report the latest status, and the media would be announced
  // loaded (or playing) twice. An event without a status (an error) reports the status as it is now.
  std::int64_t value = status();
  if (adapter && !adapter->error() && message->body().isNumber()) {
    value = ZNPPlayerStatusValue(ZNPPlayerStatusFromEngineStatus(message->body().intValue()));
  }
  {
    std::lock_guard lock(mutex_);
    if (lastReportedStatus_ == value) {
      return;  // the engine said the same thing again
    }
    lastReportedStatus_ = value;
  }
  player->sendMessage(player->emptyPropertyMessageWithPropertyKeyPath(ZNPPlayerStatusPropertyKey, value));
}
