/*
 * Draws an image cell whose caps keep their size while the flexible strips stretch. The ranges are
 * turned into cap lengths, NineParts cuts the image accordingly, and the pal drawing functions
 * place the pieces in the frame. The image is cut again on each draw, so changed ranges take
 * effect at the next one.
 */
#include "KVPView/Category/MZRImageCell.h"

#include "KVPView/Category/ImageNineParts.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/PartImages.h"

namespace {

// A range of zero length at a location other than 0 counts as set.
bool isUnset(const pal::Range& range) {
  return range.location == 0 && range.length == 0;
}

}  // namespace

void MZRImageCell::drawInteriorWithFrame(pal::Rect cellFrame, pal::View& controlView) {
  const pal::Range h = horizontalFlexibleRange_;
  const pal::Range v = verticalFlexibleRange_;
  if (!stretchableImage_ || (isUnset(h) && isUnset(v))) {
    pal::ImageCell::drawInteriorWithFrame(cellFrame, controlView);
    return;
  }
  pal::GraphicsContext* context = pal::GraphicsContext::current();
  if (!context) {
    return;
  }
  const pal::Image& image = *stretchableImage_;
  const double width = image.width();
  const double height = image.height();
  // Far caps: what lies beyond the flexible strip (negative when the strip reaches past the image).
  const double rightCap = width - (double(h.location) + double(h.length));
  const double topCap = height - (double(v.location) + double(v.length));
  // The early return above leaves at least one range set, so here the horizontal one is.
  if (isUnset(v)) {
    const auto parts =
        NineParts::threePartsWithStartCaps(image, double(h.location), double(h.length), rightCap, false);
    if (parts) {
      pal::drawThreePartImage(*context, cellFrame, (*parts)[0].get(), (*parts)[1].get(), (*parts)[2].get(),
                              false);
    }
    return;
  }
  if (isUnset(h)) {
    // Cut from the bottom up; the top strip goes at the frame's top edge.
    const auto parts =
        NineParts::threePartsWithStartCaps(image, double(v.location), double(v.length), topCap, true);
    if (parts) {
      pal::drawThreePartImage(*context, cellFrame, (*parts)[2].get(), (*parts)[1].get(), (*parts)[0].get(),
                              true);
    }
    return;
  }
  const auto pieces = NineParts::ninePartsWithEdgeInsets(
      image, pal::EdgeInsets{double(v.location), double(h.location), topCap, rightCap});
  // A negative far cap ends here: a strip at 8 of length 6 in an image 10 wide gives a right cap
  // of -4, and nothing is drawn.
  if (!pieces) {
    return;
  }
  // Columns left to right, each from the image's bottom up.
  const auto& p = *pieces;
  // The index is column * 3 + row, so p[5] is the middle column's top piece. The parts hold plain
  // pointers, so pieces must live until the drawing call returns.
  pal::NinePartImages parts;
  parts.bottomLeft = p[0].get();
  parts.left = p[1].get();
  parts.topLeft = p[2].get();
  parts.bottom = p[3].get();
  parts.center = p[4].get();
  parts.top = p[5].get();
  parts.bottomRight = p[6].get();
  parts.right = p[7].get();
  parts.topRight = p[8].get();
  pal::drawNinePartImage(*context, cellFrame, parts);
}
