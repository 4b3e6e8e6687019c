/*
 * Holds the geometry and track drawing used by the slider cells, with no state of its own.
 */
#include "KVPView/Sliders/MZRSliderBar.h"

#include "pal/ui/Color.h"
#include "pal/ui/GraphicsContext.h"

pal::Rect MZRSliderBar::barRect(pal::Rect platformBar, long barWidth, bool vertical) {
  pal::Rect bar = platformBar;
  if (barWidth != 0) {
    const double width = double(barWidth);
    if (vertical) {
      // Moving the origin by half the difference keeps the centre: a horizontal bar at y 10, 4
      // high, set to 10 becomes y 7 to 17, still centred on 12.
      bar.origin.x -= 0.5 * (width - bar.size.width);
      bar.size.width = width;
    } else {
      bar.origin.y -= 0.5 * (width - bar.size.height);
      bar.size.height = width;
    }
  }
  return bar.integral();
}

void MZRSliderBar::drawTrack(pal::GraphicsContext& context, pal::Rect bar, const pal::Color& trackColor) {
  const double r = radius(bar);
  context.setFillColor(trackColor);
  pal::BezierPath::withRoundedRect(bar, r, r).fill(context);
}

std::optional<pal::BezierPath> MZRSliderBar::filledPath(pal::Rect bar, double fraction, bool vertical) {
  pal::Rect filled = bar;
  if (vertical) {
    filled.size.height = bar.height() * fraction;
  } else {
    filled.size.width = bar.width() * fraction;
  }
  // Also false for a fraction that is not a number (an empty range).
  if (!(filled.width() > 0 && filled.height() > 0)) {
    return std::nullopt;
  }
  // The radius comes from the whole bar, not the filled part, so the requested rounding stays the
  // same as the value changes.
  const double r = radius(bar);
  return pal::BezierPath::withRoundedRect(filled, r, r);
}
