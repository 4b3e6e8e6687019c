/*
 * Walks from a menu row to the player objects behind it and passes state to the row's platform
 * item and view. The lookups chain from the row's context to the manager, controller or window,
 * and a missing link gives null instead of a failure.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuSupport.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "pal/foundation/Bundle.h"
#include "pal/runtime/AssociatedObjects.h"

namespace KVPPlayerMenuSupport {

pal::Ref<ZNPPlayerManager> playerManager(const KVPPlayerMenuItem& item) {
  const auto context = item.playerContext();
  return context ? context->playerManager() : nullptr;
}

pal::Ref<ZNPPlayerController> playerController(const KVPPlayerMenuItem& item) {
  const auto manager = playerManager(item);
  return manager ? manager->playerController() : nullptr;
}

pal::Window* playerWindow(const KVPPlayerMenuItem& item) {
  const auto context = item.playerContext();
  const auto view = context ? context->playerContentView() : nullptr;
  return view ? view->window() : nullptr;
}

// Without a controller this is false, so "not in error" does not prove that a player exists.
bool playerInError(const KVPPlayerMenuItem& item) {
  const auto controller = playerController(item);
  return controller &&
         ZNPPlayerStatusFromValue(controller->valueForPropertyKey(ZNPPlayerStatusPropertyKey)) ==
             ZNPPlayerStatus::EngineError;
}

// Both the platform item and the row view must already exist, since neither is checked.
void setRowEnabled(KVPPlayerMenuItem& item, bool enabled) {
  item.menuItem()->setEnabled(enabled);
  item.menuItemView()->setEnable(enabled);
}

namespace {
// The setter and the getter must share this key, or a row's stored choice would not be found.
constexpr char kRepresentedObjectKey[] = "KVPPlayerMenuSupport.representedObject";
}  // namespace

void setRepresentedObject(const pal::Ref<pal::MenuItem>& row, const pal::Value& value) {
  if (row) {
    pal::runtime::setAssociatedObject(*row, kRepresentedObjectKey, value,
                                      pal::runtime::AssociationPolicy::Retain);
  }
}

pal::Value representedObject(const pal::MenuItem& row) {
  return pal::runtime::associatedObject(row, kRepresentedObjectKey);
}

}  // namespace KVPPlayerMenuSupport
