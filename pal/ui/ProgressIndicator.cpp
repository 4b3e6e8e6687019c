/*
 * Draws a determinate bar from a value and a range; the setters store what they get and ask for a
 * redraw, so value and limits can be set in any order and are only reconciled in drawRect.
 */
#include "pal/ui/ProgressIndicator.h"

#include <algorithm>

#include "pal/ui/BezierPath.h"
#include "pal/ui/GraphicsContext.h"

namespace pal {

ProgressIndicator::ProgressIndicator(Rect frame) : View(frame) {}

void ProgressIndicator::setMinValue(double value) {
  minValue_ = value;
  setNeedsDisplay(true);
}

void ProgressIndicator::setMaxValue(double value) {
  maxValue_ = value;
  setNeedsDisplay(true);
}

void ProgressIndicator::setDoubleValue(double value) {
  doubleValue_ = value;
  setNeedsDisplay(true);
}

void ProgressIndicator::setIndeterminate(bool indeterminate) {
  indeterminate_ = indeterminate;
  setNeedsDisplay(true);
}

void ProgressIndicator::drawRect(Rect) {
  GraphicsContext* context = GraphicsContext::current();
  // The flag starts out true, so nothing is drawn until setIndeterminate(false) is called.
  if (!context || indeterminate_ || bounds().isEmpty()) {
    return;
  }
  const Rect b = bounds();
  const double radius = b.height() / 2;
  context->saveGraphicsState();
  context->setFillColor(Color::deviceWhite(0.85));
  BezierPath::withRoundedRect(b, radius, radius).fill(*context);
  double f = (doubleValue_ - minValue_) / (maxValue_ - minValue_);
  // NaN fails this comparison too, so an empty range with the value on it (0/0) shows no done
  // part. In a range of 0 to 200, 50 gives 0.25 and 250 is cut from 1.25 to 1.
  f = f > 0 ? std::min(f, 1.0) : 0;
  const Rect done{b.minX(), b.minY(), b.width() * f, b.height()};
  if (!done.isEmpty()) {
    context->setFillColor(Color::deviceRGB(0.0, 0.48, 1.0));
    BezierPath::withRoundedRect(done, radius, radius).fill(*context);
  }
  context->restoreGraphicsState();
}

}  // namespace pal
