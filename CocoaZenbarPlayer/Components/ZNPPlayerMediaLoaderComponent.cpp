/*
 * Routes load, unload and reload actions to three hooks that raise until a subclass supplies them,
 * and offers plain calls that send those same actions. The current media item has no storage here:
 * a write becomes a load or an unload action, and a read asks the subclass. A subclass therefore
 * has to keep the item itself and update it from its hooks.
 */
#include "CocoaZenbarPlayer/Components/ZNPPlayerMediaLoaderComponent.h"

#include "CocoaZenbarPlayer/Components/ZNPOverrideRequired.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"

const ZNPPlayerComponentClass& ZNPPlayerMediaLoaderComponent::classObject() {
  static const ZNPPlayerComponentClass& cls = ZNPPlayerComponentClass::define<ZNPPlayerMediaLoaderComponent>(
      "ZNPPlayerMediaLoaderComponent", &ZNPPlayerComponent::classObject(),
      {.componentIdentifier = ZNPPlayerMediaLoaderComponentKey,
       .supportActionTypes = {{ZNPPlayerLoadMediaActionType, ZNPPlayerUnloadMediaActionType,
                               ZNPPlayerReloadMediaActionType}},
       .supportPropertyKeys = {{ZNPPlayerCurrentMediaItemPropertyKey}}});
  return cls;
}

// The hooks return nothing, so true means that a hook ran to its end, not that the media was
// loaded.
bool ZNPPlayerMediaLoaderComponent::handleAction(const pal::Ref<ZNPPlayerAction>& action) {
  if (action && action->actionType() == ZNPPlayerLoadMediaActionType) {
    loadWithAction(action);
    return true;
  }
  if (action && action->actionType() == ZNPPlayerUnloadMediaActionType) {
    unloadWithAction(action);
    return true;
  }
  if (action && action->actionType() == ZNPPlayerReloadMediaActionType) {
    reloadWithAction(action);
    return true;
  }
  return ZNPPlayerComponent::handleAction(action);
}

void ZNPPlayerMediaLoaderComponent::loadWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassesMustOverride();
}
void ZNPPlayerMediaLoaderComponent::unloadWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassesMustOverride();
}
void ZNPPlayerMediaLoaderComponent::reloadWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassesMustOverride();
}
pal::Ref<pal::Object> ZNPPlayerMediaLoaderComponent::currentMediaItem() const {
  ZNPRaiseSubClassesMustOverride();
}

// Null becomes an empty value because setValueForPropertyKey picks the action by isNull: an empty
// value ends as unload, an item as load with the item attached.
void ZNPPlayerMediaLoaderComponent::setCurrentMediaItem(const pal::Ref<pal::Object>& mediaItem) {
  setValueForPropertyKey(mediaItem ? pal::Value(mediaItem) : pal::Value(),
                         ZNPPlayerCurrentMediaItemPropertyKey);
}

// A null item still sends the load action here, with an empty value, unlike a null write of the
// current item.
void ZNPPlayerMediaLoaderComponent::loadMediaItem(const pal::Ref<pal::Object>& mediaItem) {
  sendActionType(ZNPPlayerLoadMediaActionType, mediaItem ? pal::Value(mediaItem) : pal::Value());
}
void ZNPPlayerMediaLoaderComponent::unloadMediaItem() {
  sendActionType(ZNPPlayerUnloadMediaActionType);
}
void ZNPPlayerMediaLoaderComponent::reloadMediaItem() {
  sendActionType(ZNPPlayerReloadMediaActionType);
}

void ZNPPlayerMediaLoaderComponent::setValueForPropertyKey(const pal::Value& value, std::string_view key) {
  if (key != ZNPPlayerCurrentMediaItemPropertyKey) {
    ZNPPlayerComponent::setValueForPropertyKey(value, key);
  } else if (value.isNull()) {
    sendActionType(ZNPPlayerUnloadMediaActionType);
  } else {
    sendActionType(ZNPPlayerLoadMediaActionType, value);
  }
}

pal::Value ZNPPlayerMediaLoaderComponent::valueForKey(std::string_view key) const {
  if (key == "currentMediaItem") {
    // The item is fetched once and tested, so a null reference is returned as an empty value.
    auto item = currentMediaItem();
    return item ? pal::Value(item) : pal::Value();
  }
  return ZNPPlayerComponent::valueForKey(key);
}
