/*
 * Builds the control around a default SliderCell or one passed in.
 */
#include "pal/ui/Slider.h"

namespace pal {

Slider::Slider(Rect frame) : Slider(frame, std::make_shared<SliderCell>()) {}

Slider::Slider(Rect frame, Ref<SliderCell> cell) : Control(frame, std::move(cell)) {}

}  // namespace pal
