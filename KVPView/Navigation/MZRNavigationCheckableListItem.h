#pragma once
// MZRNavigationCheckableListItem: a navigation list item with a checked flag.

#include "KVPView/Navigation/MZRNavigationListItem.h"

class MZRNavigationCheckableListItem : public MZRNavigationListItem {
 public:
  using MZRNavigationListItem::MZRNavigationListItem;

  bool checked() const { return checked_; }
  void setChecked(bool checked) { checked_ = checked; }

  std::string className() const override { return "MZRNavigationCheckableListItem"; }

 private:
  bool checked_ = false;
};
