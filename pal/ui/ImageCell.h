#pragma once
// pal::ImageCell: the cell of an image view: draws its image in the cell's frame, scaled and aligned as
// set.

#include "pal/ui/Cell.h"

namespace pal {

// The platform's numbering.
enum class ImageScaling {
  ProportionallyDown = 0,  // shrink to fit keeping proportions; never enlarge
  AxesIndependently = 1,   // fill the frame
  None = 2,                // natural size
  ProportionallyUpOrDown = 3,
};

enum class ImageAlignment {
  Center = 0,
  Top = 1,
  TopLeft = 2,
  TopRight = 3,
  Left = 4,
  Bottom = 5,
  BottomLeft = 6,
  BottomRight = 7,
  Right = 8,
};

class ImageCell : public Cell {
 public:
  ImageScaling imageScaling() const { return scaling_; }
  void setImageScaling(ImageScaling scaling);
  ImageAlignment imageAlignment() const { return alignment_; }
  void setImageAlignment(ImageAlignment alignment);

  // Where the image goes within frame (top and bottom are the visual ones, in flipped views too).
  Rect imageRectForFrame(Rect frame, bool flipped) const;
  void drawInteriorWithFrame(Rect cellFrame, View& controlView) override;

  std::string className() const override { return "pal::ImageCell"; }

 private:
  ImageScaling scaling_ = ImageScaling::ProportionallyDown;
  ImageAlignment alignment_ = ImageAlignment::Center;
};

}  // namespace pal
