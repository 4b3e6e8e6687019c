#pragma once
// MZRNavigationCheckItemRowView: a hover row that draws a check image near its right edge while selected.

#include "KVPView/Navigation/MZRNavigationListItemRowView.h"
#include "pal/ui/Image.h"

class MZRNavigationCheckItemRowView : public MZRNavigationListItemRowView {
 public:
  explicit MZRNavigationCheckItemRowView(pal::Rect frame = {}) : MZRNavigationListItemRowView(frame) {}

  // The image's size, its right edge 20 points in from the row's, centred vertically; the zero
  // rectangle without an image.
  virtual pal::Rect rectForCheckImage();
  // The base selection, then the check image while selected.
  void drawSelectionInRect(pal::Rect dirtyRect) override;
  // The base's work, then a redraw.
  void setSelected(bool selected) override;
  virtual pal::Ref<pal::Image> checkImage() { return checkImage_; }
  void setCheckImage(pal::Ref<pal::Image> image) { checkImage_ = std::move(image); }

  std::string className() const override { return "MZRNavigationCheckItemRowView"; }

 private:
  pal::Ref<pal::Image> checkImage_;
};
