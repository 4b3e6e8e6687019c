/*
 * Sends play and pause requests as actions and routes such actions to two hooks that a subclass
 * has to supply. Whether playback is running is also the subclass's answer: nothing is recorded
 * when play or pause is called, so a read straight afterwards reports whatever the subclass says
 * at that moment.
 */
#include "CocoaZenbarPlayer/Components/ZNPPlayerPlayPauseComponent.h"

#include "CocoaZenbarPlayer/Components/ZNPOverrideRequired.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"

const ZNPPlayerComponentClass& ZNPPlayerPlayPauseComponent::classObject() {
  static const ZNPPlayerComponentClass& cls = ZNPPlayerComponentClass::define<ZNPPlayerPlayPauseComponent>(
      "ZNPPlayerPlayPauseComponent", &ZNPPlayerComponent::classObject(),
      {.componentIdentifier = ZNPPlayerPlayPauseComponentKey,
       .supportActionTypes = {{ZNPPlayerPlayActionType, ZNPPlayerPauseActionType}},
       .supportPropertyKeys = {{ZNPPlayerIsPlayingPropertyKey, ZNPPlayerIsPausedPropertyKey}}});
  return cls;
}

// Any other type, and a null action, is left to the base class.
bool ZNPPlayerPlayPauseComponent::handleAction(const pal::Ref<ZNPPlayerAction>& action) {
  if (action && action->actionType() == ZNPPlayerPlayActionType) {
    playWithAction(action);
    return true;
  }
  if (action && action->actionType() == ZNPPlayerPauseActionType) {
    pauseWithAction(action);
    return true;
  }
  return ZNPPlayerComponent::handleAction(action);
}

void ZNPPlayerPlayPauseComponent::playWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassesMustOverride();
}
void ZNPPlayerPlayPauseComponent::pauseWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassesMustOverride();
}
bool ZNPPlayerPlayPauseComponent::isPlaying() const {
  ZNPRaiseSubClassesMustOverride();
}
// Asked separately and not derived as the opposite of isPlaying, so a subclass can answer false to
// both, for instance before anything has been opened.
bool ZNPPlayerPlayPauseComponent::paused() const {
  ZNPRaiseSubClassesMustOverride();
}

void ZNPPlayerPlayPauseComponent::play() {
  sendActionType(ZNPPlayerPlayActionType);
}
void ZNPPlayerPlayPauseComponent::pause() {
  sendActionType(ZNPPlayerPauseActionType);
}

pal::Value ZNPPlayerPlayPauseComponent::valueForKey(std::string_view key) const {
  // Two names reach the same accessor, so a lookup by either gives the same answer.
  if (key == "isPlaying" || key == "playing") {
    return isPlaying();
  }
  if (key == "paused") {
    return paused();
  }
  return ZNPPlayerComponent::valueForKey(key);
}
