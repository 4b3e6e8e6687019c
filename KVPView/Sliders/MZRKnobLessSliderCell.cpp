/*
 * Reports an empty knob rectangle and paints the bar in two layers with the help of MZRSliderBar:
 * the whole track, then the part up to the value in one colour. Both colours are read through
 * getters that store a default on first use.
 */
#include "KVPView/Sliders/MZRKnobLessSliderCell.h"

#include "KVPView/Sliders/MZRSliderBar.h"
#include "pal/ui/GraphicsContext.h"

pal::Rect MZRKnobLessSliderCell::knobRectFlipped(bool) const {
  return {};
}

pal::Rect MZRKnobLessSliderCell::barRectFlipped(bool flipped) const {
  return MZRSliderBar::barRect(pal::SliderCell::barRectFlipped(flipped), sliderBarWidth_, isSliderVertical());
}

void MZRKnobLessSliderCell::drawBarInside(pal::Rect rect, bool) {
  pal::GraphicsContext* context = pal::GraphicsContext::current();
  if (!context) {
    return;
  }
  context->saveGraphicsState();
  MZRSliderBar::drawTrack(*context, rect, trackColor());
  // At the minimum value there is no path, so only the track shows.
  if (const auto filled = MZRSliderBar::filledPath(rect, fraction(), isSliderVertical())) {
    context->setFillColor(trackFillColor());
    filled->fill(*context);
  }
  context->restoreGraphicsState();
}

pal::Color MZRKnobLessSliderCell::trackFillColor() const {
  if (!trackFillColor_) {
    trackFillColor_ = pal::Color::whiteColor();
  }
  return *trackFillColor_;
}

pal::Color MZRKnobLessSliderCell::trackColor() const {
  if (!trackColor_) {
    trackColor_ = pal::Color::deviceWhite(1, 0.2);
  }
  return *trackColor_;
}
