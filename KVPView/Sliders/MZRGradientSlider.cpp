/*
 * Builds the slider around a gradient cell; a new bar width goes to the cell and is followed by a
 * redraw request.
 */
#include "KVPView/Sliders/MZRGradientSlider.h"

MZRGradientSlider::MZRGradientSlider(pal::Rect frame)
    : MZRGradientSlider(frame, std::make_shared<MZRGradientSliderCell>()) {}

MZRGradientSlider::MZRGradientSlider(pal::Rect frame, pal::Ref<MZRGradientSliderCell> cell)
    : pal::Slider(frame, std::move(cell)) {}

void MZRGradientSlider::setSliderBarWidth(long width) {
  gradientCell().setSliderBarWidth(width);
  setNeedsDisplay(true);
}
