/*
 * Cuts bitmaps into strips and grids by redrawing parts of them into new images. sliceWithBegin
 * does the cutting; threePartsWithStartCaps calls it for three adjoining ranges, and
 * ninePartsWithEdgeInsets cuts columns first and then cuts each column into rows. A failed slice
 * makes the whole result empty, so a caller never gets a partial list.
 */
#include "KVPView/Category/ImageNineParts.h"

#include <algorithm>
#include <cmath>

#include "pal/ui/GraphicsContext.h"

namespace NineParts {

namespace {

// An image with no pixels, standing for an image of zero width or height.
pal::Ref<pal::Image> emptyImage() {
  return std::make_shared<pal::Image>(pal::Image::PrivateTag{}, 0, 0, std::vector<std::uint8_t>{});
}

}  // namespace

pal::Ref<pal::Image> sliceWithBegin(const pal::Image& image, double begin, double end, bool vertical) {
  const double first = std::max(0.0, begin);
  const double last = std::min(end, double(vertical ? image.height() : image.width()));
  // Equal ends pass this test and give the empty image below, so a cap of zero length still fills
  // its place in a list of three. A begin beyond the image's far edge is refused here too, since
  // last is clamped to that edge.
  if (first > last) {
    return nullptr;
  }
  const pal::Size size = vertical ? pal::Size{double(image.width()), last - first}
                                  : pal::Size{last - first, double(image.height())};
  if (!(size.width > 0 && size.height > 0)) {
    return emptyImage();
  }
  const pal::Rect source =
      vertical ? pal::Rect{0, first, size.width, size.height} : pal::Rect{first, 0, size.width, size.height};
  // A bitmap has whole pixels, so a fractional slice is rounded up and stretched to fill it: a
  // slice 2.5 wide is drawn 3 wide.
  auto context = pal::GraphicsContext::makeBitmap({std::ceil(size.width), std::ceil(size.height)});
  context->drawImage(image, {0, 0, std::ceil(size.width), std::ceil(size.height)}, source,
                     pal::CompositingOperation::SourceOver, 1.0);
  return context->makeImage();
}

std::optional<std::vector<pal::Ref<pal::Image>>> threePartsWithStartCaps(const pal::Image& image,
                                                                         double startCap,
                                                                         double centerFill,
                                                                         double endCap,
                                                                         bool vertical) {
  if (startCap < 0 || centerFill < 0 || endCap < 0) {
    return std::nullopt;
  }
  // Each slice starts where the one before ends: caps of 3 around a centre of 4 give the bounds 0,
  // 3, 7 and 10.
  const double bounds[] = {0, startCap, startCap + centerFill, startCap + centerFill + endCap};
  std::vector<pal::Ref<pal::Image>> parts;
  for (int i = 0; i < 3; ++i) {
    pal::Ref<pal::Image> part = sliceWithBegin(image, bounds[i], bounds[i + 1], vertical);
    if (!part) {
      return std::nullopt;
    }
    parts.push_back(std::move(part));
  }
  return parts;
}

std::optional<std::vector<pal::Ref<pal::Image>>> ninePartsWithEdgeInsets(const pal::Image& image,
                                                                         pal::EdgeInsets insets) {
  if (insets.left < 0 || insets.top < 0 || insets.right < 0 || insets.bottom < 0) {
    return std::nullopt;
  }
  // Insets that together exceed the width make the centre negative, which threePartsWithStartCaps
  // refuses: 6 and 6 on a width of 10 leave -2.
  const auto columns = threePartsWithStartCaps(image, insets.left, image.width() - insets.left - insets.right,
                                               insets.right, false);
  if (!columns) {
    return std::nullopt;
  }
  std::vector<pal::Ref<pal::Image>> pieces;
  for (const pal::Ref<pal::Image>& column : *columns) {
    const auto rows = threePartsWithStartCaps(
        *column, insets.top, column->height() - insets.top - insets.bottom, insets.bottom, true);
    if (!rows) {
      return std::nullopt;
    }
    pieces.insert(pieces.end(), rows->begin(), rows->end());
  }
  return pieces;
}

}  // namespace NineParts
