/*
 * Turns time requests into seek actions and answers duration and position, leaving the real work
 * to a subclass. seekToTime and a write of the current-time key do not move playback themselves:
 * both send a seek action, and handleAction passes an arriving one to seekWithAction. A subclass
 * has to supply seekWithAction, duration and currentTime, since the versions here raise. Reads by
 * name go straight from valueForKey to those getters.
 */
#include "CocoaZenbarPlayer/Components/ZNPPlayerTimeComponent.h"

#include "CocoaZenbarPlayer/Components/ZNPOverrideRequired.h"
#include "CocoaZenbarPlayer/Components/ZNPPlayerCompletionHandler.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"

const ZNPPlayerComponentClass& ZNPPlayerTimeComponent::classObject() {
  // The static local makes the definition run once, on the first call; calling the base's
  // classObject in the arguments defines the base class first.
  static const ZNPPlayerComponentClass& cls = ZNPPlayerComponentClass::define<ZNPPlayerTimeComponent>(
      "ZNPPlayerTimeComponent", &ZNPPlayerComponent::classObject(),
      {.componentIdentifier = ZNPPlayerTimeComponentKey,
       .supportActionTypes = {{ZNPPlayerSeekActionType}},
       .supportPropertyKeys = {{ZNPPlayerCurrentTimePropertyKey, ZNPPlayerMediaDurationPropertyKey}}});
  return cls;
}

bool ZNPPlayerTimeComponent::handleAction(const pal::Ref<ZNPPlayerAction>& action) {
  if (action && action->actionType() == ZNPPlayerSeekActionType) {
    seekWithAction(action);
    return true;
  }
  return ZNPPlayerComponent::handleAction(action);
}

void ZNPPlayerTimeComponent::seekWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
std::int64_t ZNPPlayerTimeComponent::duration() const {
  // No return follows, so the raise must not come back; the same holds for currentTime.
  ZNPRaiseSubClassMustOverride();
}
std::int64_t ZNPPlayerTimeComponent::currentTime() const {
  ZNPRaiseSubClassMustOverride();
}

void ZNPPlayerTimeComponent::seekToTime(std::int64_t time, CompletionHandler handler) {
  seekToTime(time, 0, 0, std::move(handler));
}

void ZNPPlayerTimeComponent::seekToTime(std::int64_t time,
                                        std::int64_t toleranceBefore,
                                        std::int64_t toleranceAfter,
                                        CompletionHandler handler) {
  auto controller = playerController();
  // Without a controller nothing is sent and the handler is dropped uncalled.
  if (!controller) {
    return;
  }
  auto action = controller->actionWithActionType(ZNPPlayerSeekActionType, shared_from_this(), time);
  pal::Dictionary info;
  // Tolerances of 0 or less are left out rather than sent: seekToTime(90000, 500, 0) gives payload
  // 90000 and user info with just the "before" entry of 500.
  if (toleranceBefore > 0) {
    info[ZNPPlayerPayloadToleranceBeforeTimeKey] = toleranceBefore;
  }
  if (toleranceAfter > 0) {
    info[ZNPPlayerPayloadToleranceAfterTimeKey] = toleranceAfter;
  }
  if (handler) {
    info[ZNPPlayerPayloadHandlerKey] = std::make_shared<ZNPPlayerCompletionHandler>(std::move(handler));
  }
  // A plain seek leaves the action's user info as the controller created it.
  if (!info.empty()) {
    action->setUserInfo(std::move(info));
  }
  controller->sendAction(action);
}

void ZNPPlayerTimeComponent::setValueForPropertyKey(const pal::Value& value, std::string_view key) {
  if (key == ZNPPlayerCurrentTimePropertyKey) {
    sendActionType(ZNPPlayerSeekActionType, value);
  } else {
    ZNPPlayerComponent::setValueForPropertyKey(value, key);
  }
}

pal::Value ZNPPlayerTimeComponent::valueForKey(std::string_view key) const {
  if (key == "mediaDuration" || key == "duration") {
    return duration();
  }
  if (key == "currentTime") {
    return currentTime();
  }
  return ZNPPlayerComponent::valueForKey(key);
}
