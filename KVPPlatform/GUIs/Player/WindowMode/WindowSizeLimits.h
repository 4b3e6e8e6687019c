#pragma once
// The smallest frame a window may take, kept with the window (the player scene sets it; fitting the window
// to a video never goes below it). A window without one reads 0 x 0. Main thread only.

#include "pal/ui/Geometry.h"
#include "pal/ui/Window.h"

namespace WindowSizeLimits {

pal::Size minSize(const pal::Window& window);
// Negative sides are kept as 0.
void setMinSize(pal::Window& window, pal::Size size);

}  // namespace WindowSizeLimits
