/*
 * Attaches a navigation item to a view controller from outside and finds the navigation controller
 * around it by walking up the parents.
 */
#include "KVPView/Navigation/ViewControllerMZRNavigation.h"

#include "KVPView/Navigation/MZRNavigationController.h"
#include "pal/runtime/AssociatedObjects.h"

namespace MZRNavigation {

namespace {
constexpr const char* kNavigationItemKey = "mzrNavigationItem";
}

pal::Ref<MZRNavigationItem> navigationItem(const pal::ViewController& controller) {
  auto item = pal::runtime::associatedObjectAs<MZRNavigationItem>(controller, kNavigationItemKey);
  if (!item) {
    // The title is read only when the item is made; later calls return the attached item as it is.
    item = std::make_shared<MZRNavigationItem>(controller.title());
    pal::runtime::setAssociatedObject(controller, kNavigationItemKey, item);
  }
  return item;
}

MZRNavigationController* navigationController(const pal::ViewController& controller) {
  // Starts at the parent, so a navigation controller passed in is not its own result; with nested
  // ones the nearest wins.
  for (pal::ViewController* parent = controller.parentViewController(); parent;
       parent = parent->parentViewController()) {
    if (auto* navigation = dynamic_cast<MZRNavigationController*>(parent)) {
      return navigation;
    }
  }
  return nullptr;
}

}  // namespace MZRNavigation
