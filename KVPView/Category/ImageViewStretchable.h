#pragma once
// The stretchable image of an image view: kept by its cell when the cell is an MZRImageCell, else the
// view's plain image.

#include "pal/ui/ImageView.h"

namespace Stretchable {

// Gives the image to the MZRImageCell of the view and marks the view for redrawing, or sets the view's
// plain image when its cell is of another kind.
void setStretchableImage(pal::ImageView& view, pal::Ref<pal::Image> image);
pal::Ref<pal::Image> stretchableImage(const pal::ImageView& view);

}  // namespace Stretchable
