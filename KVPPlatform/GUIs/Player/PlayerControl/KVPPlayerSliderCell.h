#pragma once
// KVPPlayerSliderCell: the progress slider's cell: the gradient bar of its base with a thin white knob,
// 2 points wide and 10 high, standing at the value's place.

#include "KVPView/Sliders/MZRGradientSliderCell.h"

class KVPPlayerSliderCell : public MZRGradientSliderCell {
 public:
  static constexpr pal::Size kKnobSize{2, 10};

  // Fills a rounded rectangle (corner radius half the knob's width) in white on the knob's rectangle.
  void drawKnob() override;
  void drawKnob(pal::Rect knobRect) override;
  pal::Size knobSize() const { return kKnobSize; }
  // The knob within the control view's bounds B (zero without a control view): x runs from 0 to
  // B.width - 2 with the value, y centres it; both rounded to whole points. The flag is not used.
  pal::Rect knobRectFlipped(bool flipped) const override;

  std::string className() const override { return "KVPPlayerSliderCell"; }
};
