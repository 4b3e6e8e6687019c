/*
 * Builds the slider around a cell without a knob; a new bar width goes to the cell and is followed
 * by a redraw request.
 */
#include "KVPView/Sliders/MZRKnobLessSlider.h"

MZRKnobLessSlider::MZRKnobLessSlider(pal::Rect frame)
    : MZRKnobLessSlider(frame, std::make_shared<MZRKnobLessSliderCell>()) {}

MZRKnobLessSlider::MZRKnobLessSlider(pal::Rect frame, pal::Ref<MZRKnobLessSliderCell> cell)
    : pal::Slider(frame, std::move(cell)) {}

void MZRKnobLessSlider::setSliderBarWidth(long width) {
  knobLessCell().setSliderBarWidth(width);
  setNeedsDisplay(true);
}
