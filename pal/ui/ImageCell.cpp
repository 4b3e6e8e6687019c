/*
 * Works out a rectangle for the image in two steps, first its size from the scaling and then its
 * position from the alignment, and draws the image there clipped to the cell. Without a current
 * context or an image, drawing does nothing.
 */
#include "pal/ui/ImageCell.h"

#include <algorithm>

#include "pal/ui/GraphicsContext.h"
#include "pal/ui/View.h"

namespace pal {

void ImageCell::setImageScaling(ImageScaling scaling) {
  scaling_ = scaling;
  updateControlView();
}

void ImageCell::setImageAlignment(ImageAlignment alignment) {
  alignment_ = alignment;
  updateControlView();
}

Rect ImageCell::imageRectForFrame(Rect frame, bool flipped) const {
  const Ref<Image>& picture = image();
  if (!picture) {
    return {};
  }
  Size size{double(picture->width()), double(picture->height())};
  // The smaller ratio makes both sides fit: a 200 x 100 image in a 100 x 100 frame gives 0.5,
  // hence 100 x 50.
  const double fit = std::min(frame.width() / size.width, frame.height() / size.height);
  switch (scaling_) {
    case ImageScaling::AxesIndependently:
      // The image fills the frame, so alignment has no effect.
      return frame;
    case ImageScaling::None:
      break;
    case ImageScaling::ProportionallyDown:
      if (fit < 1) {
        size = {size.width * fit, size.height * fit};
      }
      break;
    case ImageScaling::ProportionallyUpOrDown:
      size = {size.width * fit, size.height * fit};
      break;
  }
  double x = frame.midX() - size.width / 2;
  double y = frame.midY() - size.height / 2;
  // In a flipped view the visual top is the minimum y. For that 100 x 50 image in a frame at y 0,
  // Top gives y 0 when flipped and 50 otherwise; Center gives 25 in both.
  const double top = flipped ? frame.minY() : frame.maxY() - size.height;
  const double bottom = flipped ? frame.maxY() - size.height : frame.minY();
  switch (alignment_) {
    case ImageAlignment::Center:
      break;
    case ImageAlignment::Top:
      y = top;
      break;
    case ImageAlignment::TopLeft:
      x = frame.minX();
      y = top;
      break;
    case ImageAlignment::TopRight:
      x = frame.maxX() - size.width;
      y = top;
      break;
    case ImageAlignment::Left:
      x = frame.minX();
      break;
    case ImageAlignment::Bottom:
      y = bottom;
      break;
    case ImageAlignment::BottomLeft:
      x = frame.minX();
      y = bottom;
      break;
    case ImageAlignment::BottomRight:
      x = frame.maxX() - size.width;
      y = bottom;
      break;
    case ImageAlignment::Right:
      x = frame.maxX() - size.width;
      break;
  }
  return {x, y, size.width, size.height};
}

void ImageCell::drawInteriorWithFrame(Rect cellFrame, View& controlView) {
  GraphicsContext* context = GraphicsContext::current();
  const Ref<Image>& picture = image();
  if (!context || !picture) {
    return;
  }
  const Rect dest = imageRectForFrame(cellFrame, controlView.isFlipped());
  if (dest.isEmpty()) {
    return;
  }
  context->saveGraphicsState();
  // An image at its natural size can be larger than the frame, and the clip keeps it from covering
  // what lies around the cell.
  context->clipToRect(cellFrame);
  context->drawImage(*picture, dest);
  context->restoreGraphicsState();
}

}  // namespace pal
