/*
 * Routes the audio-track switching action to a hook that a subclass has to supply, and turns a
 * write of the track index into that same action. A request therefore starts at the setter, comes
 * back through handleAction and ends in the hook. Reads by name go through valueForKey, which asks
 * the virtual accessors.
 */
#include "CocoaZenbarPlayer/Components/ZNPPlayerAudioComponent.h"

#include "CocoaZenbarPlayer/Components/ZNPOverrideRequired.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"

const ZNPPlayerComponentClass& ZNPPlayerAudioComponent::classObject() {
  static const ZNPPlayerComponentClass& cls = ZNPPlayerComponentClass::define<ZNPPlayerAudioComponent>(
      "ZNPPlayerAudioComponent", &ZNPPlayerComponent::classObject(),
      {.componentIdentifier = ZNPPlayerAudioComponentKey,
       .supportActionTypes = {{ZNPPlayerAudioTrackSwitchingActionType}},
       .supportPropertyKeys = {
           {ZNPPlayerCurrentAudioTrackIndexPropertyKey, ZNPPlayerAudioTrackItemsPropertyKey}}});
  return cls;
}

// A null action fails the test and goes to the base class, whose answer is returned unchanged.
bool ZNPPlayerAudioComponent::handleAction(const pal::Ref<ZNPPlayerAction>& action) {
  if (action && action->actionType() == ZNPPlayerAudioTrackSwitchingActionType) {
    switchWithAction(action);
    return true;
  }
  return ZNPPlayerComponent::handleAction(action);
}

void ZNPPlayerAudioComponent::switchWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
pal::Value ZNPPlayerAudioComponent::audioTrackItems() const {
  ZNPRaiseSubClassMustOverride();
}

void ZNPPlayerAudioComponent::setCurrentAudioTrackIndex(std::int64_t index) {
  sendActionType(ZNPPlayerAudioTrackSwitchingActionType, index);
}

pal::Value ZNPPlayerAudioComponent::valueForKey(std::string_view key) const {
  if (key == "audioTrackItems") {
    return audioTrackItems();
  }
  // Gives 0 unless a subclass overrides the accessor, whereas the track items raise in that case.
  if (key == "currentAudioTrackIndex") {
    return currentAudioTrackIndex();
  }
  return ZNPPlayerComponent::valueForKey(key);
}
