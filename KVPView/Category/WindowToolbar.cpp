/*
 * Finds the toolbar's height by subtraction: a content rectangle 600 high over a content view 548
 * high gives 52.
 */
#include "KVPView/Category/WindowToolbar.h"

namespace Toolbar {

double toolbarHeight(const pal::Window& window) {
  if (!window.hasToolbar() || !window.isToolbarVisible()) {
    return 0;
  }
  const pal::Rect content = pal::Window::contentRectForFrameRect(window.frame(), window.styleMask());
  const double contentViewHeight = window.contentView() ? window.contentView()->frame().height() : 0;
  return content.height() - contentViewHeight;
}

}  // namespace Toolbar
