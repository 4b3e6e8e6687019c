/*
 * Paints a rounded progress bar in layers, each covering the one before: the platform's drawing,
 * the grounding bar, its outline and the done part. The colour setters only store and ask for a
 * redraw; the colours are read when drawing.
 */
#include "KVPView/Sliders/MZRProgressIndicator.h"

#include <cmath>

#include "pal/ui/BezierPath.h"
#include "pal/ui/Gradient.h"
#include "pal/ui/GraphicsContext.h"

void MZRProgressIndicator::setGradientColor(std::vector<pal::Color> colors) {
  gradientColor_ = std::move(colors);
  setNeedsDisplay(true);
}

void MZRProgressIndicator::setGroundingColor(std::optional<pal::Color> color) {
  groundingColor_ = color;
  setNeedsDisplay(true);
}

void MZRProgressIndicator::setOutlineColor(std::optional<pal::Color> color) {
  outlineColor_ = color;
  setNeedsDisplay(true);
}

void MZRProgressIndicator::drawRect(pal::Rect dirtyRect) {
  pal::ProgressIndicator::drawRect(dirtyRect);
  pal::GraphicsContext* context = pal::GraphicsContext::current();
  if (!context) {
    return;
  }
  const pal::Rect b = bounds();
  context->saveGraphicsState();
  context->setColor(groundingColor_.value_or(pal::Color::deviceRGB(45 / 255.0, 46 / 255.0, 50 / 255.0, 1)));
  pal::BezierPath ground = pal::BezierPath::withRoundedRect(b, 0.5 * b.height(), 0.5 * b.height());
  ground.fill(*context);
  if (outlineColor_) {
    context->setStrokeColor(*outlineColor_);
    ground.setLineWidth(1.0);
    ground.stroke(*context);
  }
  // The done share of the range, scaled to the width: value 25 in 0 to 100 on a bar 200 wide gives
  // 50.
  double fillWidth = b.width() * (doubleValue() - minValue()) / (maxValue() - minValue());
  // An empty range gives no finite width; it shows no progress rather than handing one to the path.
  if (!std::isfinite(fillWidth)) {
    fillWidth = 0;
  }
  if (!gradientColor_.empty() && fillWidth > 0) {
    // One point is left free above and below, so the grounding bar shows around the gradient: a
    // bar 20 high gets a fill 18 high with radius 9.
    const double inner = b.height() - 2.0;
    const pal::BezierPath done =
        pal::BezierPath::withRoundedRect({0, 1.0, fillWidth, inner}, 0.5 * inner, 0.5 * inner);
    pal::Gradient(gradientColor_).drawInBezierPath(*context, done, 0);
  } else {
    context->setFillColor(pal::Color::deviceRGB(1, 141 / 255.0, 11 / 255.0, 1));
    pal::BezierPath::withRoundedRect({b.origin, {fillWidth, b.height()}}, 0.5 * b.height(), 0.5 * b.height())
        .fill(*context);
  }
  context->restoreGraphicsState();
}
