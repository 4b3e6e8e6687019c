/*
 * Places and paints the knob: the drawing entry point asks knobRectFlipped for the rectangle and
 * hands it to the overload that fills it.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderCell.h"

#include <cmath>

#include "pal/ui/BezierPath.h"
#include "pal/ui/GraphicsContext.h"
#include "pal/ui/View.h"

void KVPPlayerSliderCell::drawKnob() {
  drawKnob(knobRectFlipped(false));
}

void KVPPlayerSliderCell::drawKnob(pal::Rect knobRect) {
  pal::GraphicsContext* context = pal::GraphicsContext::current();
  if (!context || knobRect.isEmpty()) {
    return;
  }
  const double radius = knobSize().width * 0.5;
  // Saving and restoring the state keeps the white fill colour from leaking into later drawing.
  context->saveGraphicsState();
  context->setFillColor(pal::Color::whiteColor());
  pal::BezierPath::withRoundedRect(knobRect, radius, radius).fill(*context);
  context->restoreGraphicsState();
}

pal::Rect KVPPlayerSliderCell::knobRectFlipped(bool) const {
  const pal::View* view = controlView();
  const pal::Rect bounds = view != nullptr ? view->bounds() : pal::Rect{};
  const pal::Size knob = knobSize();
  // The knob's own width is taken off the travel, so at the maximum it ends inside the bar. With
  // bounds 102 x 18 at the origin, range 0 to 100 and value 25, x is 100 * 25 / 100 = 25 and y is
  // 8 * 0.5 = 4.
  const double range = maxValue() - minValue();
  // An empty range has no place for the value; the knob rests at the start instead of at a NaN.
  const float along =
      range != 0 ? static_cast<float>((bounds.width() - knob.width) * (doubleValue() - minValue()) / range)
                 : 0.0f;
  const float across = static_cast<float>((bounds.height() - knob.height) * 0.5 + bounds.minY());
  return {std::round(along), std::round(across), knob.width, knob.height};
}
