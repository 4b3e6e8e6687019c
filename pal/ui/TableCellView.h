#pragma once
// pal::TableCellView: a cell of a view-based table: an object value and, optionally, a text field and an
// image view among its subviews that subclasses fill from the value.

#include "pal/ui/ImageView.h"
#include "pal/ui/TextField.h"
#include "pal/ui/View.h"

namespace pal {

class TableCellView : public View {
 public:
  explicit TableCellView(Rect frame = {}) : View(frame) {}

  const Ref<Object>& objectValue() const { return objectValue_; }
  virtual void setObjectValue(Ref<Object> value) { objectValue_ = std::move(value); }
  // Outlets into the cell's own subviews (the cell's tree owns them).
  TextField* textField() const { return textField_.lock().get(); }
  void setTextField(const Ref<TextField>& field) { textField_ = field; }
  ImageView* imageView() const { return imageView_.lock().get(); }
  void setImageView(const Ref<ImageView>& view) { imageView_ = view; }

  std::string className() const override { return "pal::TableCellView"; }

 private:
  Ref<Object> objectValue_;
  Weak<TextField> textField_;
  Weak<ImageView> imageView_;
};

}  // namespace pal
