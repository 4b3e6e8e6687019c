#pragma once
// MZRNavigationExpandableItemViewController: owns one expandable list cell and is its delegate; subclasses
// fill in the expand and collapse operations.

#include "KVPView/Navigation/MZRNavigationExpandableItemView.h"
#include "KVPView/Navigation/MZRNavigationListItemViewController.h"

class MZRNavigationExpandableItemViewController : public MZRNavigationListItemViewController,
                                                  public MZRNavigationExpandableItemViewDelegate {
 public:
  // The view as an expandable cell, or nullptr.
  pal::Ref<MZRNavigationExpandableItemView> expandableItemView();

  // An expandable cell; subclasses build their own cell layout.
  void loadView() override;
  // The base's, then becomes the cell's delegate.
  void viewDidLoad() override;

  std::string className() const override { return "MZRNavigationExpandableItemViewController"; }
};
