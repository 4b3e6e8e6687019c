/*
 * Binds a reusable cell to a list item: a new item overwrites text and image even when it has
 * none, so nothing stays from the row shown before.
 */
#include "KVPView/Navigation/MZRNavigationListItemView.h"

#include "pal/ui/TextField.h"

void MZRNavigationListItemView::setItem(pal::Ref<MZRNavigationListItem> item) {
  item_ = std::move(item);
  if (pal::TextField* field = textField()) {
    field->setStringValue(item_ && item_->title() ? *item_->title() : std::string());
  }
  if (pal::ImageView* image = imageView()) {
    image->setImage(item_ ? item_->imgae() : nullptr);
  }
}

void MZRNavigationListItemView::setObjectValue(pal::Ref<pal::Object> value) {
  pal::TableCellView::setObjectValue(value);
  // Null or another kind of object leaves item_ and the fields as they were; clearing them takes
  // setItem(nullptr).
  if (auto item = std::dynamic_pointer_cast<MZRNavigationListItem>(value)) {
    setItem(std::move(item));
  }
}

pal::View* MZRNavigationListItemView::hitTest(pal::Point pointInSuperview) {
  pal::View* hit = pal::TableCellView::hitTest(pointInSuperview);
  // Only text fields directly in the cell are redirected; any other hit is returned unchanged.
  if (hit && hit != this && dynamic_cast<pal::TextField*>(hit) && hit->superview() == this) {
    return this;
  }
  return hit;
}
