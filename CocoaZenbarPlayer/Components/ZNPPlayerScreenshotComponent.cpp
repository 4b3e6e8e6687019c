/*
 * Passes the screenshot action to a hook that a subclass has to supply. There is no setter or
 * sending call here, so a caller has to send the action itself.
 */
#include "CocoaZenbarPlayer/Components/ZNPPlayerScreenshotComponent.h"

#include "CocoaZenbarPlayer/Components/ZNPOverrideRequired.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"

// The property list is explicitly empty, and valueForKey is accordingly not overridden.
const ZNPPlayerComponentClass& ZNPPlayerScreenshotComponent::classObject() {
  static const ZNPPlayerComponentClass& cls = ZNPPlayerComponentClass::define<ZNPPlayerScreenshotComponent>(
      "ZNPPlayerScreenshotComponent", &ZNPPlayerComponent::classObject(),
      {.componentIdentifier = ZNPPlayerScreenshotComponentKey,
       .supportActionTypes = {{ZNPPlayerScreenshotActionType}},
       .supportPropertyKeys = ZNPPlayerComponentClass::StringList{}});
  return cls;
}

// True says that the hook returned; the hook has no result through which to report a failed
// screenshot.
bool ZNPPlayerScreenshotComponent::handleAction(const pal::Ref<ZNPPlayerAction>& action) {
  if (action && action->actionType() == ZNPPlayerScreenshotActionType) {
    screenshotWithAction(action);
    return true;
  }
  return ZNPPlayerComponent::handleAction(action);
}

void ZNPPlayerScreenshotComponent::screenshotWithAction(const pal::Ref<ZNPPlayerAction>&) {
  ZNPRaiseSubClassMustOverride();
}
