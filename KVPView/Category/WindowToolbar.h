#pragma once
// NSWindow(Toolbar): the height a window's visible toolbar takes above its content view.

#include "pal/ui/Window.h"

namespace Toolbar {

// 0 without a toolbar or while it is hidden; else the content rectangle the window's frame and style
// give, less the content view's height.
double toolbarHeight(const pal::Window& window);

}  // namespace Toolbar
