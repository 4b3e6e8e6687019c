#pragma once
// MZRNavigationListItemView: a table cell bound to a navigation list item; it shows the item's title in its
// text field and its image in its image view.

#include "KVPView/Navigation/MZRNavigationListItem.h"
#include "pal/ui/TableCellView.h"

class MZRNavigationListItemView : public pal::TableCellView {
 public:
  explicit MZRNavigationListItemView(pal::Rect frame = {}) : pal::TableCellView(frame) {}

  const pal::Ref<MZRNavigationListItem>& item() const { return item_; }
  virtual void setItem(pal::Ref<MZRNavigationListItem> item);
  // A list item given as object value is shown as with setItem (the cell's layout binds its fields to the
  // object value).
  void setObjectValue(pal::Ref<pal::Object> value) override;
  // A press on the cell's labels is the cell's, and through it the row's: the table selects the row (a
  // label would otherwise keep the press to itself).
  pal::View* hitTest(pal::Point pointInSuperview) override;

  std::string className() const override { return "MZRNavigationListItemView"; }

 private:
  pal::Ref<MZRNavigationListItem> item_;
};
