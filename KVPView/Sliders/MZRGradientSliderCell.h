#pragma once
// MZRGradientSliderCell: a slider cell that draws a thin rounded track and, over it, the filled part up
// to the value as a gradient. The platform's knob is kept; subclasses may draw their own.

#include <optional>
#include <vector>

#include "pal/ui/Color.h"
#include "pal/ui/SliderCell.h"

class MZRGradientSliderCell : public pal::SliderCell {
 public:
  // The platform's bar set to sliderBarWidth points across, rounded outward to whole points.
  pal::Rect barRectFlipped(bool flipped) const override;
  // The rounded track in trackColor, then the filled part as a gradient of trackFillColors, left to right
  // (bottom to top on a vertical slider). One colour fills evenly; no colours leave the fill out.
  void drawBarInside(pal::Rect rect, bool flipped) override;
  bool isSliderVertical() const { return isVertical(); }

  // "#5B4DFF" then "#0DC2FF" until set.
  std::vector<pal::Color> trackFillColors() const;
  void setTrackFillColors(std::vector<pal::Color> colors) { trackFillColors_ = std::move(colors); }
  // White at alpha 0.2 until set.
  pal::Color trackColor() const;
  void setTrackColor(pal::Color color) { trackColor_ = color; }
  // Bar thickness in points; 0 keeps the platform's. Setting it does not redraw.
  long sliderBarWidth() const { return sliderBarWidth_; }
  void setSliderBarWidth(long width) { sliderBarWidth_ = width; }

  std::string className() const override { return "MZRGradientSliderCell"; }

 private:
  long sliderBarWidth_ = 0;
  mutable std::optional<std::vector<pal::Color>> trackFillColors_;
  mutable std::optional<pal::Color> trackColor_;
};
