/*
 * Routes a view's stretchable image to its cell or to the view itself, with the same cell test for
 * writing and reading.
 */
#include "KVPView/Category/ImageViewStretchable.h"

#include "KVPView/Category/MZRImageCell.h"

namespace Stretchable {

void setStretchableImage(pal::ImageView& view, pal::Ref<pal::Image> image) {
  if (auto* cell = dynamic_cast<MZRImageCell*>(view.cell().get())) {
    cell->setStretchableImage(std::move(image));
    // The cell's setter only stores the image, so the redraw is requested here.
    view.setNeedsDisplay(true);
  } else {
    view.setImage(std::move(image));
  }
}

pal::Ref<pal::Image> stretchableImage(const pal::ImageView& view) {
  if (const auto* cell = dynamic_cast<const MZRImageCell*>(view.cell().get())) {
    return cell->stretchableImage();
  }
  return view.image();
}

}  // namespace Stretchable
