/*
 * Builds push buttons around a new ButtonCell or one passed by a subclass.
 */
#include "pal/ui/Button.h"

namespace pal {

Button::Button(Rect frame) : Button(frame, std::make_shared<ButtonCell>()) {}

Button::Button(Rect frame, Ref<ButtonCell> cell) : Control(frame, std::move(cell)) {}

}  // namespace pal
