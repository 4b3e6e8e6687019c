/*
 * Works out the bar's rectangle from the platform's own and paints it in two layers with the help
 * of MZRSliderBar: the whole track first, then a gradient over the part up to the value. Drawing
 * reads both colours through getters that store a default on first use, so it works before any
 * colour is set.
 */
#include "KVPView/Sliders/MZRGradientSliderCell.h"

#include "KVPView/Category/ColorAdditionals.h"
#include "KVPView/Sliders/MZRSliderBar.h"
#include "pal/ui/Gradient.h"
#include "pal/ui/GraphicsContext.h"

pal::Rect MZRGradientSliderCell::barRectFlipped(bool flipped) const {
  return MZRSliderBar::barRect(pal::SliderCell::barRectFlipped(flipped), sliderBarWidth_, isSliderVertical());
}

void MZRGradientSliderCell::drawBarInside(pal::Rect rect, bool) {
  pal::GraphicsContext* context = pal::GraphicsContext::current();
  if (!context) {
    return;
  }
  context->saveGraphicsState();
  MZRSliderBar::drawTrack(*context, rect, trackColor());
  const bool vertical = isSliderVertical();
  const std::vector<pal::Color> colors = trackFillColors();
  if (const auto filled = MZRSliderBar::filledPath(rect, fraction(), vertical); filled && !colors.empty()) {
    // Angle 0 runs the colours left to right and 90 bottom to top, matching the direction in which
    // the bar fills.
    pal::Gradient(colors).drawInBezierPath(*context, *filled, vertical ? 90 : 0);
  }
  context->restoreGraphicsState();
}

std::vector<pal::Color> MZRGradientSliderCell::trackFillColors() const {
  // Only an unset list gets the default; an empty list that was set on purpose stays empty.
  if (!trackFillColors_) {
    trackFillColors_ = std::vector<pal::Color>{*Additionals::colorWithHexString("#5B4DFF"),
                                               *Additionals::colorWithHexString("#0DC2FF")};
  }
  return *trackFillColors_;
}

pal::Color MZRGradientSliderCell::trackColor() const {
  if (!trackColor_) {
    trackColor_ = pal::Color::deviceWhite(1, 0.2);
  }
  return *trackColor_;
}
