#pragma once
// pal::Slider: a linear slider control over a SliderCell (range, value, orientation); the mouse moves the
// value and sends the action. Its coordinates are flipped, as the platform's sliders are.

#include "pal/ui/Control.h"
#include "pal/ui/SliderCell.h"

namespace pal {

class Slider : public Control {
 public:
  explicit Slider(Rect frame = {});

  // The cell (a slider's cell is always a SliderCell).
  SliderCell& sliderCell() const { return static_cast<SliderCell&>(*cell()); }

  double minValue() const { return sliderCell().minValue(); }
  void setMinValue(double value) { sliderCell().setMinValue(value); }
  double maxValue() const { return sliderCell().maxValue(); }
  void setMaxValue(double value) { sliderCell().setMaxValue(value); }
  bool isVertical() const { return sliderCell().isVertical(); }
  void setVertical(bool vertical) { sliderCell().setVertical(vertical); }
  double knobThickness() const { return sliderCell().knobThickness(); }

  bool isFlipped() const override { return true; }

  bool acceptsCell(const Cell& cell) const override {
    return dynamic_cast<const SliderCell*>(&cell) != nullptr;
  }

  std::string className() const override { return "pal::Slider"; }

 protected:
  // For subclasses with their own kind of slider cell.
  Slider(Rect frame, Ref<SliderCell> cell);
};

}  // namespace pal
