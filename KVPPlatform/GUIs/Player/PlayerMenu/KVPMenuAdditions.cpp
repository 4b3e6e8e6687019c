/*
 * Keeps the extra menu state as associated objects under the four keys below, so the menu classes
 * need no fields of their own for it. An item and its row view point at each other: the item
 * retains the view, while the view refers back with Assign, so the pair forms no retain cycle. A
 * menu's delegate is attached with Assign too, so something else has to keep it alive.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"

#include "pal/runtime/AssociatedObjects.h"

namespace KVPMenuAdditions {
namespace {

constexpr char kViewKey[] = "KVPMenuAdditions.view";
constexpr char kEnclosingItemKey[] = "KVPMenuAdditions.enclosingMenuItem";
constexpr char kAlternateKey[] = "KVPMenuAdditions.alternate";
constexpr char kDelegateKey[] = "KVPMenuAdditions.delegate";

using pal::runtime::AssociationPolicy;

}  // namespace

void setView(const pal::Ref<pal::MenuItem>& item, const pal::Ref<pal::View>& view) {
  if (!item) {
    return;
  }
  // Without this step a view taken off the item would still lead enclosingMenuItem to it. Setting
  // the same view again skips it.
  if (auto previous = KVPMenuAdditions::view(*item); previous && previous != view) {
    pal::runtime::setAssociatedObject(*previous, kEnclosingItemKey, pal::Value());
  }
  pal::runtime::setAssociatedObject(*item, kViewKey, pal::Value(view), AssociationPolicy::Retain);
  if (view) {
    pal::runtime::setAssociatedObject(*view, kEnclosingItemKey, pal::Value(item), AssociationPolicy::Assign);
  }
}

pal::Ref<pal::View> view(const pal::MenuItem& item) {
  return pal::runtime::associatedObjectAs<pal::View>(item, kViewKey);
}

pal::Ref<pal::MenuItem> enclosingMenuItem(const pal::View& view) {
  // The walk starts at the view itself and goes outwards, so the nearest view with an item
  // decides.
  for (const pal::View* v = &view; v; v = v->superview()) {
    if (auto item = pal::runtime::associatedObjectAs<pal::MenuItem>(*v, kEnclosingItemKey)) {
      return item;
    }
  }
  return nullptr;
}

void setAlternate(const pal::Ref<pal::MenuItem>& item, bool alternate) {
  if (item) {
    pal::runtime::setAssociatedObject(*item, kAlternateKey, pal::Value(alternate));
  }
}

bool isAlternate(const pal::MenuItem& item) {
  return pal::runtime::associatedObject(item, kAlternateKey).boolValue();
}

void setDelegate(const pal::Ref<pal::Menu>& menu, const pal::Ref<pal::Object>& delegate) {
  if (menu) {
    pal::runtime::setAssociatedObject(*menu, kDelegateKey, pal::Value(delegate), AssociationPolicy::Assign);
  }
}

pal::Ref<KVPMenuDelegate> delegate(const pal::Menu& menu) {
  return pal::runtime::associatedObjectAs<KVPMenuDelegate>(menu, kDelegateKey);
}

}  // namespace KVPMenuAdditions
