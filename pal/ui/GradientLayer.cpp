/*
 * Fills the layer's bounds with a gradient built afresh from the stored colours on each draw, and
 * draws nothing when there are no colours or the bounds are empty.
 */
#include "pal/ui/GradientLayer.h"

#include "pal/ui/Gradient.h"
#include "pal/ui/GraphicsContext.h"

namespace pal {

Ref<GradientLayer> GradientLayer::make() {
  return std::make_shared<GradientLayer>();
}

void GradientLayer::drawInContext(GraphicsContext& context) {
  const Rect b = bounds();
  if (colors_.empty() || b.isEmpty()) {
    return;
  }
  const Gradient gradient = locations_ ? Gradient(colors_, *locations_) : Gradient(colors_);
  // Maps unit coordinates to the bounds: with minX 10 and width 200, 0.5 becomes 110.
  auto at = [&b](Point unit) { return Point{b.minX() + unit.x * b.width(), b.minY() + unit.y * b.height()}; };
  context.saveGraphicsState();
  context.clipToRect(b);
  gradient.drawFromPoint(context, at(startPoint_), at(endPoint_));
  context.restoreGraphicsState();
}

}  // namespace pal
