#pragma once
// MZRNavigationListItemViewController: owns one prepared list cell (its view) and hands it its item.

#include "KVPView/Navigation/MZRNavigationListItem.h"
#include "KVPView/Navigation/MZRNavigationListItemView.h"
#include "pal/ui/ViewController.h"

class MZRNavigationListItemViewController : public pal::ViewController {
 public:
  MZRNavigationListItemViewController() = default;

  const pal::Ref<MZRNavigationListItem>& item() const { return item_; }
  // Stores the item and, once the view is loaded, gives it to the cell at once.
  void setItem(pal::Ref<MZRNavigationListItem> item);
  // The view as a list cell (loading it), or nullptr when the view is another kind.
  pal::Ref<MZRNavigationListItemView> itemView();

  // A plain list cell; subclasses build their own cell layout.
  void loadView() override;
  // Gives the item to the cell.
  void viewDidLoad() override;

  std::string className() const override { return "MZRNavigationListItemViewController"; }

 private:
  pal::Ref<MZRNavigationListItem> item_;
};
