#pragma once
// MZRGradientSlider: a slider drawn by an MZRGradientSliderCell, with the bar thickness kept in the cell.
// Not flipped: a vertical slider fills from the bottom.

#include "KVPView/Sliders/MZRGradientSliderCell.h"
#include "pal/ui/Slider.h"

class MZRGradientSlider : public pal::Slider {
 public:
  explicit MZRGradientSlider(pal::Rect frame = {});

  MZRGradientSliderCell& gradientCell() const { return static_cast<MZRGradientSliderCell&>(*cell()); }
  bool acceptsCell(const pal::Cell& cell) const override {
    return dynamic_cast<const MZRGradientSliderCell*>(&cell) != nullptr;
  }

  // Passes the width to the cell and redraws.
  void setSliderBarWidth(long width);
  long sliderBarWidth() const { return gradientCell().sliderBarWidth(); }
  bool isFlipped() const override { return false; }

  std::string className() const override { return "MZRGradientSlider"; }

 protected:
  // For subclasses with their own kind of cell.
  MZRGradientSlider(pal::Rect frame, pal::Ref<MZRGradientSliderCell> cell);
};
