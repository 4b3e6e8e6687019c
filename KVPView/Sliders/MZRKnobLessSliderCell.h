#pragma once
// MZRKnobLessSliderCell: a slider cell without a knob that draws a thin rounded track and, over it, the
// filled part up to the value in one colour.

#include <optional>

#include "pal/ui/Color.h"
#include "pal/ui/SliderCell.h"

class MZRKnobLessSliderCell : public pal::SliderCell {
 public:
  // The empty rectangle: no knob is drawn or hit.
  pal::Rect knobRectFlipped(bool flipped) const override;
  // The platform's bar set to sliderBarWidth points across, rounded outward to whole points.
  pal::Rect barRectFlipped(bool flipped) const override;
  // The rounded track in trackColor, then the filled part in trackFillColor.
  void drawBarInside(pal::Rect rect, bool flipped) override;
  bool isSliderVertical() const { return isVertical(); }

  // Opaque white until set.
  pal::Color trackFillColor() const;
  void setTrackFillColor(pal::Color color) { trackFillColor_ = color; }
  // White at alpha 0.2 until set.
  pal::Color trackColor() const;
  void setTrackColor(pal::Color color) { trackColor_ = color; }
  // Bar thickness in points; 0 keeps the platform's. Setting it does not redraw.
  long sliderBarWidth() const { return sliderBarWidth_; }
  void setSliderBarWidth(long width) { sliderBarWidth_ = width; }

  std::string className() const override { return "MZRKnobLessSliderCell"; }

 private:
  long sliderBarWidth_ = 0;
  mutable std::optional<pal::Color> trackFillColor_;
  mutable std::optional<pal::Color> trackColor_;
};
