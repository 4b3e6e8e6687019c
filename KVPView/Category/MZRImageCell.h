#pragma once
// MZRImageCell: an image cell that can draw a stretchable image: the flexible ranges say which strip of
// the image stretches horizontally and vertically; the rest keeps its size at the frame's edges and
// corners. Without a stretchable image it draws as a plain image cell.

#include "pal/foundation/IndexSet.h"
#include "pal/ui/ImageCell.h"

class MZRImageCell : public pal::ImageCell {
 public:
  const pal::Ref<pal::Image>& stretchableImage() const { return stretchableImage_; }
  void setStretchableImage(pal::Ref<pal::Image> image) { stretchableImage_ = std::move(image); }
  // In image points from the left edge.
  pal::Range horizontalFlexibleRange() const { return horizontalFlexibleRange_; }
  void setHorizontalFlexibleRange(pal::Range range) { horizontalFlexibleRange_ = range; }
  // In image points from the bottom edge.
  pal::Range verticalFlexibleRange() const { return verticalFlexibleRange_; }
  void setVerticalFlexibleRange(pal::Range range) { verticalFlexibleRange_ = range; }

  // Three-part drawing when one range is set, nine-part drawing when both are; the plain image cell's
  // drawing when there is no stretchable image or neither range is set. Nothing when a range reaches past
  // the image.
  void drawInteriorWithFrame(pal::Rect cellFrame, pal::View& controlView) override;

  std::string className() const override { return "MZRImageCell"; }

 private:
  pal::Ref<pal::Image> stretchableImage_;
  pal::Range horizontalFlexibleRange_;
  pal::Range verticalFlexibleRange_;
};
