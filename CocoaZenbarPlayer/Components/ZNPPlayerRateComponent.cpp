/*
 * Turns writes of the playback rate into rate actions and hands those actions to a subclass's
 * hook. The rate and its valid range are read from the subclass, and no copy is kept here.
 */
#include "CocoaZenbarPlayer/Components/ZNPPlayerRateComponent.h"

#include "CocoaZenbarPlayer/Components/ZNPOverrideRequired.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"

const ZNPPlayerComponentClass& ZNPPlayerRateComponent::classObject() {
  static const ZNPPlayerComponentClass& cls = ZNPPlayerComponentClass::define<ZNPPlayerRateComponent>(
      "ZNPPlayerRateComponent", &ZNPPlayerComponent::classObject(),
      {.componentIdentifier = ZNPPlayerRateComponentKey,
       .supportActionTypes = {{ZNPPlayerRateActionType}},
       .supportPropertyKeys = {{ZNPPlayerRatePropertyKey, ZNPPlayerValidRateRangePropertyKey}}});
  return cls;
}

bool ZNPPlayerRateComponent::handleAction(const pal::Ref<ZNPPlayerAction>& action) {
  if (action && action->actionType() == ZNPPlayerRateActionType) {
    updateWithAction(action);
    return true;
  }
  return ZNPPlayerComponent::handleAction(action);
}

void ZNPPlayerRateComponent::updateWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassesMustOverride();
}
double ZNPPlayerRateComponent::rate() const {
  ZNPRaiseSubClassesMustOverride();
}
ZNPPlayerRateRange ZNPPlayerRateComponent::validRateRange() const {
  ZNPRaiseSubClassesMustOverride();
}

// The rate is not compared with validRateRange here, so a value outside the range is still sent
// and the hook has to deal with it.
void ZNPPlayerRateComponent::setRate(double rate) {
  sendActionType(ZNPPlayerRateActionType, rate);
}

// Three cases: the rate is sent as an action with its value unchanged, a write of the valid range
// returns without any effect or error, and other keys go to the base class.
void ZNPPlayerRateComponent::setValueForPropertyKey(const pal::Value& value, std::string_view key) {
  if (key == ZNPPlayerRatePropertyKey) {
    sendActionType(ZNPPlayerRateActionType, value);
  } else if (key != ZNPPlayerValidRateRangePropertyKey) {
    ZNPPlayerComponent::setValueForPropertyKey(value, key);
  }
}

pal::Value ZNPPlayerRateComponent::valueForKey(std::string_view key) const {
  if (key == "rate") {
    return rate();
  }
  if (key == "validRateRange") {
    // The range is a struct, so it is wrapped into a value before it can be returned.
    return ZNPPlayerRateRange::valueWithRateRange(validRateRange());
  }
  return ZNPPlayerComponent::valueForKey(key);
}
