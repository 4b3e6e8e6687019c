/*
 * Routes four subtitle actions to hooks and exposes four readable properties, all of which a
 * subclass has to supply. It holds no subtitle state and has no setters, so changes come in as
 * actions and are seen again through the accessors. The current and the applying subtitle are
 * separate properties, each with its own accessor.
 */
#include "CocoaZenbarPlayer/Components/ZNPPlayerSubtitleComponent.h"

#include "CocoaZenbarPlayer/Components/ZNPOverrideRequired.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"

const ZNPPlayerComponentClass& ZNPPlayerSubtitleComponent::classObject() {
  static const ZNPPlayerComponentClass& cls = ZNPPlayerComponentClass::define<ZNPPlayerSubtitleComponent>(
      "ZNPPlayerSubtitleComponent", &ZNPPlayerComponent::classObject(),
      {.componentIdentifier = ZNPPlayerSubtitleComponentKey,
       .supportActionTypes = {{ZNPPlayerInitializeInternalSubtitlesActionType,
                               ZNPPlayerLoadSubtitleActionType, ZNPPlayerUnloadSubtitleActionType,
                               ZNPPlayerSyncSubtitleActionType}},
       .supportPropertyKeys = {{ZNPPlayerInternalSubtitlesPropertyKey, ZNPPlayerSubtitleOffsetPropertyKey,
                                ZNPPlayerCurrentSubtitlePropertyKey, ZNPPlayerApplyingSubtitlePropertyKey}}});
  return cls;
}

bool ZNPPlayerSubtitleComponent::handleAction(const pal::Ref<ZNPPlayerAction>& action) {
  // A null action yields an empty type, so the comparisons below need no null test of their own.
  const std::string type = action ? action->actionType() : std::string();
  if (type == ZNPPlayerInitializeInternalSubtitlesActionType) {
    initializeInternalSubtitlesWithAction(action);
  } else if (type == ZNPPlayerLoadSubtitleActionType) {
    loadWithAction(action);
  } else if (type == ZNPPlayerUnloadSubtitleActionType) {
    unloadWithAction(action);
  } else if (type == ZNPPlayerSyncSubtitleActionType) {
    syncWithAction(action);
  } else {
    // Returns early so that the base class's answer is kept; the four handled types share the true
    // at the end.
    return ZNPPlayerComponent::handleAction(action);
  }
  return true;
}

// Raises like the other hooks below, and handleAction lets the exception through to its caller.
void ZNPPlayerSubtitleComponent::initializeInternalSubtitlesWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
void ZNPPlayerSubtitleComponent::loadWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
void ZNPPlayerSubtitleComponent::unloadWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
void ZNPPlayerSubtitleComponent::syncWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
// Returned to valueForKey as it is, so the subclass has to build the boxed array itself.
pal::Value ZNPPlayerSubtitleComponent::internalSubtitles() const {
  ZNPRaiseSubClassMustOverride();
}
double ZNPPlayerSubtitleComponent::subtitleOffset() const {
  ZNPRaiseSubClassMustOverride();
}
// May return null when there is no subtitle; valueForKey then gives an empty value.
pal::Ref<pal::Object> ZNPPlayerSubtitleComponent::currentSubtitle() const {
  ZNPRaiseSubClassMustOverride();
}
pal::Ref<pal::Object> ZNPPlayerSubtitleComponent::applyingSubtitle() const {
  ZNPRaiseSubClassMustOverride();
}

namespace {
// Turns a null reference into an empty value, so a reader can test isNull instead of unpacking a
// value that holds a null object.
pal::Value boxed(const pal::Ref<pal::Object>& object) {
  return object ? pal::Value(object) : pal::Value();
}
}  // namespace

// The offset is boxed as a double and the internal subtitles pass through unchanged; the two item
// references need boxed first because they can be null.
pal::Value ZNPPlayerSubtitleComponent::valueForKey(std::string_view key) const {
  if (key == "internalSubtitles") {
    return internalSubtitles();
  }
  if (key == "subtitleOffset") {
    return subtitleOffset();
  }
  if (key == "currentSubtitle") {
    return boxed(currentSubtitle());
  }
  if (key == "applyingSubtitle") {
    return boxed(applyingSubtitle());
  }
  return ZNPPlayerComponent::valueForKey(key);
}
