/*
 * Draws stretchable images by splitting a frame into caps and a middle along one axis or both.
 * Every entry point standardizes the frame, works out cap sizes in points, shrinks them with
 * fitCaps if they don't fit, and gives the remaining length to the middle. Parts are laid out from
 * the visual top-left, and VisualFrame turns those positions into user space for flipped and
 * unflipped contexts. The separate-image functions draw whole images, while the cap-inset function
 * also computes a source rectangle for each part.
 */
#include "pal/ui/PartImages.h"

#include <algorithm>

namespace pal {

namespace {

// A missing image counts as zero wide, so the middle takes over its space.
double naturalWidth(const Image* image, double scale) {
  return image ? image->width() / scale : 0;
}

double naturalHeight(const Image* image, double scale) {
  return image ? image->height() / scale : 0;
}

// Two cap lengths fitted into a length: kept when they fit, else shrunk in proportion.
void fitCaps(double available, double& first, double& last) {
  const double total = first + last;
  if (total > available && total > 0) {
    // Caps of 30 and 10 in a length of 20 get the factor 0.5 and become 15 and 5, leaving no
    // middle.
    const double factor = std::max(available, 0.0) / total;
    first *= factor;
    last *= factor;
  }
}

// Maps rectangles given from the frame's visual top-left (y down) into user space.
class VisualFrame {
 public:
  VisualFrame(const GraphicsContext& context, Rect frame) : frame_(frame), flipped_(context.isFlipped()) {}
  Rect rect(double x, double top, double width, double height) const {
    // In a frame from y 0 to 100, a part 20 high placed 10 below the top starts at y 10 when
    // flipped and at 100 - 10 - 20 = 70 when not.
    const double y = flipped_ ? frame_.minY() + top : frame_.maxY() - top - height;
    return Rect(frame_.minX() + x, y, width, height);
  }

 private:
  Rect frame_;
  bool flipped_;
};

void drawPart(GraphicsContext& context,
              const Image* image,
              Rect dest,
              CompositingOperation op,
              double alpha) {
  // Skips a missing image and a part that has shrunk to nothing.
  if (image && !dest.isEmpty()) {
    context.drawImage(*image, dest, std::nullopt, op, alpha);
  }
}

}  // namespace

void drawThreePartImage(GraphicsContext& context,
                        Rect frame,
                        const Image* startCap,
                        const Image* centerFill,
                        const Image* endCap,
                        bool vertical,
                        CompositingOperation op,
                        double alpha,
                        double imageScale) {
  frame = frame.standardized();
  // Written as a negated comparison so that a NaN scale is refused along with zero and negative
  // ones; the scale is a divisor below.
  if (frame.isEmpty() || !(imageScale > 0)) {
    return;
  }
  const VisualFrame visual(context, frame);
  if (!vertical) {
    double start = naturalWidth(startCap, imageScale);
    double end = naturalWidth(endCap, imageScale);
    // In a frame 100 wide, caps of 10 and 20 both fit, so the middle starts at 10 and is 70 wide,
    // and the end cap starts at 80.
    fitCaps(frame.width(), start, end);
    const double h = frame.height();
    drawPart(context, startCap, visual.rect(0, 0, start, h), op, alpha);
    drawPart(context, centerFill, visual.rect(start, 0, frame.width() - start - end, h), op, alpha);
    drawPart(context, endCap, visual.rect(frame.width() - end, 0, end, h), op, alpha);
    return;
  }
  // The same layout turned by a quarter: the caps keep their natural heights and every part spans
  // the full width.
  double start = naturalHeight(startCap, imageScale);
  double end = naturalHeight(endCap, imageScale);
  fitCaps(frame.height(), start, end);
  const double w = frame.width();
  drawPart(context, startCap, visual.rect(0, 0, w, start), op, alpha);
  drawPart(context, centerFill, visual.rect(0, start, w, frame.height() - start - end), op, alpha);
  drawPart(context, endCap, visual.rect(0, frame.height() - end, w, end), op, alpha);
}

void drawNinePartImage(GraphicsContext& context,
                       Rect frame,
                       const NinePartImages& parts,
                       CompositingOperation op,
                       double alpha,
                       double imageScale) {
  frame = frame.standardized();
  if (frame.isEmpty() || !(imageScale > 0)) {
    return;
  }
  // Only two corner images set the grid: topLeft gives the left column and top row, bottomRight
  // the right column and bottom row. The other images are stretched to the resulting cells.
  // Without topLeft, the left column and top row have no size and their parts are not drawn.
  double left = naturalWidth(parts.topLeft, imageScale);
  double right = naturalWidth(parts.bottomRight, imageScale);
  double top = naturalHeight(parts.topLeft, imageScale);
  double bottom = naturalHeight(parts.bottomRight, imageScale);
  fitCaps(frame.width(), left, right);
  fitCaps(frame.height(), top, bottom);
  const double midW = frame.width() - left - right;
  const double midH = frame.height() - top - bottom;
  const VisualFrame v(context, frame);
  drawPart(context, parts.topLeft, v.rect(0, 0, left, top), op, alpha);
  drawPart(context, parts.top, v.rect(left, 0, midW, top), op, alpha);
  drawPart(context, parts.topRight, v.rect(left + midW, 0, right, top), op, alpha);
  drawPart(context, parts.left, v.rect(0, top, left, midH), op, alpha);
  drawPart(context, parts.center, v.rect(left, top, midW, midH), op, alpha);
  drawPart(context, parts.right, v.rect(left + midW, top, right, midH), op, alpha);
  drawPart(context, parts.bottomLeft, v.rect(0, top + midH, left, bottom), op, alpha);
  drawPart(context, parts.bottom, v.rect(left, top + midH, midW, bottom), op, alpha);
  drawPart(context, parts.bottomRight, v.rect(left + midW, top + midH, right, bottom), op, alpha);
}

void drawImageWithCapInsets(GraphicsContext& context,
                            const Image& image,
                            EdgeInsets capInsets,
                            Rect frame,
                            CompositingOperation op,
                            double alpha,
                            double imageScale) {
  frame = frame.standardized();
  if (frame.isEmpty() || !(imageScale > 0)) {
    return;
  }
  // Source parts in pixels, measured from the image's visual top-left.
  const double w = image.width();
  const double h = image.height();
  const double sl = std::clamp(capInsets.left * imageScale, 0.0, w);
  // The right inset gets only what the left one leaves, which also keeps the clamp's upper bound
  // from going below zero. For an image 20 pixels wide at scale 1, insets of 15 and 10 become 15
  // and 5.
  const double sr = std::clamp(capInsets.right * imageScale, 0.0, w - sl);
  const double st = std::clamp(capInsets.top * imageScale, 0.0, h);
  const double sb = std::clamp(capInsets.bottom * imageScale, 0.0, h - st);
  // Back to points for the destination. Only these sizes shrink in a small frame; the source
  // slices keep their full pixels and are scaled down.
  double left = sl / imageScale, right = sr / imageScale, top = st / imageScale, bottom = sb / imageScale;
  fitCaps(frame.width(), left, right);
  fitCaps(frame.height(), top, bottom);
  // Each array holds start, middle and end. An image 40 pixels wide at scale 2 with side insets of
  // 5 has source columns at 0, 10 and 30, of widths 10, 20 and 10. In a frame 100 wide they go to
  // 0, 5 and 95, with widths 5, 90 and 5.
  const double srcX[] = {0, sl, w - sr};
  const double srcW[] = {sl, w - sl - sr, sr};
  const double srcTop[] = {0, st, h - sb};
  const double srcH[] = {st, h - st - sb, sb};
  const double dstX[] = {0, left, frame.width() - right};
  const double dstW[] = {left, frame.width() - left - right, right};
  const double dstTop[] = {0, top, frame.height() - bottom};
  const double dstH[] = {top, frame.height() - top - bottom, bottom};
  const VisualFrame v(context, frame);
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      // Insets of zero, or insets that use up the whole image or frame, leave empty rows or
      // columns.
      if (srcW[column] <= 0 || srcH[row] <= 0 || dstW[column] <= 0 || dstH[row] <= 0) {
        continue;
      }
      // drawImage takes the source from the image's bottom-left.
      const Rect src(srcX[column], h - srcTop[row] - srcH[row], srcW[column], srcH[row]);
      // For an image 30 high whose top slice is 10, the top row's source starts at y 20.
      context.drawImage(image, v.rect(dstX[column], dstTop[row], dstW[column], dstH[row]), src, op, alpha);
    }
  }
}

}  // namespace pal
