#pragma once
// pal::ImageView: a control that shows an image through its image cell (a pal::ImageCell or a subclass
// of it), scaled and aligned as the cell says.

#include "pal/ui/Control.h"
#include "pal/ui/ImageCell.h"

namespace pal {

class ImageView : public Control {
 public:
  explicit ImageView(Rect frame = {});

  // The cell (an image view's cell is always an ImageCell).
  ImageCell& imageCell() const { return static_cast<ImageCell&>(*cell()); }

  Ref<Image> image() const { return imageCell().image(); }
  void setImage(Ref<Image> image) { imageCell().setImage(std::move(image)); }
  ImageScaling imageScaling() const { return imageCell().imageScaling(); }
  void setImageScaling(ImageScaling scaling) { imageCell().setImageScaling(scaling); }
  ImageAlignment imageAlignment() const { return imageCell().imageAlignment(); }
  void setImageAlignment(ImageAlignment alignment) { imageCell().setImageAlignment(alignment); }

  bool acceptsCell(const Cell& cell) const override {
    return dynamic_cast<const ImageCell*>(&cell) != nullptr;
  }

  std::string className() const override { return "pal::ImageView"; }
};

}  // namespace pal
