#pragma once
// pal::TableRowView: the view behind one row of a view-based table; it holds the row's cell views and
// draws the row's selection while the row is selected.

#include "pal/ui/Color.h"
#include "pal/ui/View.h"

namespace pal {

class TableRowView : public View {
 public:
  explicit TableRowView(Rect frame = {}) : View(frame) {}

  bool isSelected() const { return selected_; }
  // The table sets it when the selection changes.
  virtual void setSelected(bool selected) { selected_ = selected; }
  bool isFlipped() const override { return true; }

  // Draws the selection; the default fills the rectangle with a translucent highlight.
  virtual void drawSelectionInRect(Rect dirtyRect);
  // Draws the selection while selected.
  void drawRect(Rect dirtyRect) override;

  std::string className() const override { return "pal::TableRowView"; }

 private:
  bool selected_ = false;
};

}  // namespace pal
