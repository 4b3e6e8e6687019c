#pragma once
// MZRKnobLessSlider: a slider drawn by an MZRKnobLessSliderCell, with the bar thickness kept in the cell.
// Not flipped: a vertical slider fills from the bottom.

#include "KVPView/Sliders/MZRKnobLessSliderCell.h"
#include "pal/ui/Slider.h"

class MZRKnobLessSlider : public pal::Slider {
 public:
  explicit MZRKnobLessSlider(pal::Rect frame = {});

  MZRKnobLessSliderCell& knobLessCell() const { return static_cast<MZRKnobLessSliderCell&>(*cell()); }
  bool acceptsCell(const pal::Cell& cell) const override {
    return dynamic_cast<const MZRKnobLessSliderCell*>(&cell) != nullptr;
  }

  // Passes the width to the cell and redraws.
  void setSliderBarWidth(long width);
  long sliderBarWidth() const { return knobLessCell().sliderBarWidth(); }
  bool isFlipped() const override { return false; }

  std::string className() const override { return "MZRKnobLessSlider"; }

 protected:
  // For subclasses with their own kind of cell.
  MZRKnobLessSlider(pal::Rect frame, pal::Ref<MZRKnobLessSliderCell> cell);
};
