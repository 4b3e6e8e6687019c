/*
 * Turns volume and mute requests into actions and hands arriving ones to a subclass. setVolume,
 * setMuted and writes of the two property keys send an action; handleAction routes an action by
 * its type to updateWithAction or mutedWithAction. Those two, and the getters volume and hasMuted,
 * raise here, so a usable subclass supplies all four, while volumeRange has a working default.
 */
#include "CocoaZenbarPlayer/Components/ZNPPlayerVolumeComponent.h"

#include "CocoaZenbarPlayer/Components/ZNPOverrideRequired.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"

const ZNPPlayerComponentClass& ZNPPlayerVolumeComponent::classObject() {
  static const ZNPPlayerComponentClass& cls = ZNPPlayerComponentClass::define<ZNPPlayerVolumeComponent>(
      "ZNPPlayerVolumeComponent", &ZNPPlayerComponent::classObject(),
      {.componentIdentifier = ZNPPlayerVolumeComponentKey,
       .supportActionTypes = {{ZNPPlayerVolumeActionType, ZNPPlayerMuteActionType}},
       .supportPropertyKeys = {
           {ZNPPlayerVolumePropertyKey, ZNPPlayerVolumeRangePropertyKey, ZNPPlayerMutedPropertyKey}}});
  return cls;
}

bool ZNPPlayerVolumeComponent::handleAction(const pal::Ref<ZNPPlayerAction>& action) {
  // The null test guards the actionType call; a null action or one of another type falls through
  // to the base class, whose answer is returned.
  if (action && action->actionType() == ZNPPlayerVolumeActionType) {
    updateWithAction(action);
    return true;
  }
  if (action && action->actionType() == ZNPPlayerMuteActionType) {
    mutedWithAction(action);
    return true;
  }
  return ZNPPlayerComponent::handleAction(action);
}

void ZNPPlayerVolumeComponent::updateWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassesMustOverride();
}
void ZNPPlayerVolumeComponent::mutedWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassesMustOverride();
}
double ZNPPlayerVolumeComponent::volume() const {
  ZNPRaiseSubClassMustOverride();
}
bool ZNPPlayerVolumeComponent::hasMuted() const {
  ZNPRaiseSubClassMustOverride();
}
ZNPPlayerVolumeRange ZNPPlayerVolumeComponent::volumeRange() const {
  // A real answer, unlike the raising getters above. setVolume does not consult it, so
  // setVolume(150) sends 150.
  return {0, 100, 100};
}

void ZNPPlayerVolumeComponent::setVolume(double volume) {
  sendActionType(ZNPPlayerVolumeActionType, volume);
}
void ZNPPlayerVolumeComponent::setMuted(bool muted) {
  sendActionType(ZNPPlayerMuteActionType, muted);
}

void ZNPPlayerVolumeComponent::setValueForPropertyKey(const pal::Value& value, std::string_view key) {
  if (key == ZNPPlayerVolumePropertyKey) {
    sendActionType(ZNPPlayerVolumeActionType, value);
  } else if (key == ZNPPlayerMutedPropertyKey) {
    sendActionType(ZNPPlayerMuteActionType, value);
  } else {
    // A write of the range key ends up here too, as this class has no action for changing the
    // range.
    ZNPPlayerComponent::setValueForPropertyKey(value, key);
  }
}

pal::Value ZNPPlayerVolumeComponent::valueForPropertyKey(std::string_view key) const {
  // Answered before the base class sees the key, as the getter is called hasMuted and not muted.
  if (key == ZNPPlayerMutedPropertyKey) {
    return hasMuted();
  }
  return ZNPPlayerComponent::valueForPropertyKey(key);
}

pal::Value ZNPPlayerVolumeComponent::valueForKey(std::string_view key) const {
  if (key == "volume") {
    return volume();
  }
  if (key == "volumeRange") {
    // The range is a struct, so it is packed into a Value; ZNPPlayer::volumeRange unpacks one with
    // volumeRangeValue.
    return ZNPPlayerVolumeRange::valueWithVolumeRange(volumeRange());
  }
  if (key == "hasMuted") {
    return hasMuted();
  }
  return ZNPPlayerComponent::valueForKey(key);
}
