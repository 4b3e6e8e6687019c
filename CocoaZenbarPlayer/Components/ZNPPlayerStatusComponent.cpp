/*
 * Derives two yes-or-no answers, active and running, from the single status number that a subclass
 * supplies. Both call status() afresh on every read, so they follow the subclass without any
 * update call. It supports no actions and overrides no action handling.
 */
#include "CocoaZenbarPlayer/Components/ZNPPlayerStatusComponent.h"

#include "CocoaZenbarPlayer/Components/ZNPOverrideRequired.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"

const ZNPPlayerComponentClass& ZNPPlayerStatusComponent::classObject() {
  static const ZNPPlayerComponentClass& cls = ZNPPlayerComponentClass::define<ZNPPlayerStatusComponent>(
      "ZNPPlayerStatusComponent", &ZNPPlayerComponent::classObject(),
      {.componentIdentifier = ZNPPlayerStatusComponentKey,
       .supportActionTypes = ZNPPlayerComponentClass::StringList{},
       .supportPropertyKeys = {{ZNPPlayerStatusPropertyKey, ZNPPlayerPlayDidCompletePropertyKey,
                                ZNPPlayerStatusIsActivePropertyKey, ZNPPlayerStatusIsRunningPropertyKey}}});
  return cls;
}

std::int64_t ZNPPlayerStatusComponent::status() const {
  ZNPRaiseSubClassesMustOverride();
}
bool ZNPPlayerStatusComponent::playDidComplete() const {
  ZNPRaiseSubClassesMustOverride();
}

// Error (-100) and opening (0) are active but not running, while playing (3) is both.
bool ZNPPlayerStatusComponent::isActive() const {
  // Only idle and stopped are inactive; a number that names no status counts as active.
  const auto value = ZNPPlayerStatusFromValue(status());
  return !value || ZNPPlayerStatusIsActive(*value);
}

// A number that names no status counts as not running, the opposite of isActive: 7 would be active
// yet not running.
bool ZNPPlayerStatusComponent::isRunning() const {
  const auto value = ZNPPlayerStatusFromValue(status());
  return value && ZNPPlayerStatusIsRunning(*value);
}

pal::Value ZNPPlayerStatusComponent::valueForKey(std::string_view key) const {
  if (key == "status") {
    return status();
  }
  if (key == "playDidComplete") {
    return playDidComplete();
  }
  if (key == "isActive") {
    return isActive();
  }
  if (key == "isRunning") {
    return isRunning();
  }
  return ZNPPlayerComponent::valueForKey(key);
}
