/*
 * Keeps one item and one cell in step: an item set before loading waits in item_ until viewDidLoad
 * hands it over.
 */
#include "KVPView/Navigation/MZRNavigationListItemViewController.h"

void MZRNavigationListItemViewController::setItem(pal::Ref<MZRNavigationListItem> item) {
  item_ = std::move(item);
  // itemView() calls view(), which would load the view, so this test keeps setItem from forcing an
  // early load.
  if (isViewLoaded()) {
    if (auto cell = itemView()) {
      cell->setItem(item_);
    }
  }
}

pal::Ref<MZRNavigationListItemView> MZRNavigationListItemViewController::itemView() {
  return std::dynamic_pointer_cast<MZRNavigationListItemView>(view());
}

void MZRNavigationListItemViewController::loadView() {
  setView(std::make_shared<MZRNavigationListItemView>(pal::Rect(0, 0, 230, 45)));
}

void MZRNavigationListItemViewController::viewDidLoad() {
  pal::ViewController::viewDidLoad();
  if (auto cell = itemView()) {
    cell->setItem(item_);
  }
}
