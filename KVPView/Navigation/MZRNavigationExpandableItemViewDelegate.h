#pragma once
// MZRNavigationExpandableItemViewDelegate: hears an expandable cell expand and collapse (all optional).

class MZRNavigationExpandableItemView;

class MZRNavigationExpandableItemViewDelegate {
 public:
  virtual ~MZRNavigationExpandableItemViewDelegate() = default;
  virtual void viewWillExpand(MZRNavigationExpandableItemView& /*view*/) {}
  virtual void viewDidExpand(MZRNavigationExpandableItemView& /*view*/) {}
  virtual void viewWillCollapse(MZRNavigationExpandableItemView& /*view*/) {}
  virtual void viewDidCollapse(MZRNavigationExpandableItemView& /*view*/) {}
};
