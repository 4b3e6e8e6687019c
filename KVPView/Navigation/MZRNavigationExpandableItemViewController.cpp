/*
 * Supplies a default expandable cell and makes the controller its delegate once the view has
 * loaded. If a subclass loads another kind of view, expandableItemView gives nullptr and no
 * delegate is set.
 */
#include "KVPView/Navigation/MZRNavigationExpandableItemViewController.h"

pal::Ref<MZRNavigationExpandableItemView> MZRNavigationExpandableItemViewController::expandableItemView() {
  return std::dynamic_pointer_cast<MZRNavigationExpandableItemView>(view());
}

void MZRNavigationExpandableItemViewController::loadView() {
  setView(std::make_shared<MZRNavigationExpandableItemView>(pal::Rect(0, 0, 230, 32)));
}

void MZRNavigationExpandableItemViewController::viewDidLoad() {
  MZRNavigationListItemViewController::viewDidLoad();
  if (auto cell = expandableItemView()) {
    cell->setDelegate(pal::Weak<MZRNavigationExpandableItemViewDelegate>(
        std::static_pointer_cast<MZRNavigationExpandableItemViewController>(shared_from_this())));
  }
}
