/*
 * Marks the window as needing display whenever the view's frame, visibility or window changes, so
 * that the host hears of it.
 */
#include "pal/ui/NativeView.h"

#include "pal/ui/Window.h"

namespace pal {

void NativeView::frameDidChange() {
  View::frameDidChange();
  if (Window* owner = window()) {
    owner->noteNeedsDisplay();
  }
}

// The base class stores the new state first, so the window is told after the change.
void NativeView::setHidden(bool hidden) {
  View::setHidden(hidden);
  if (Window* owner = window()) {
    owner->noteNeedsDisplay();
  }
}

void NativeView::viewWillMoveToWindow(Window* newWindow) {
  // The window it leaves must take the widget away.
  if (Window* owner = window(); owner && owner != newWindow) {
    owner->noteNeedsDisplay();
  }
  View::viewWillMoveToWindow(newWindow);
}

void NativeView::viewDidMoveToWindow() {
  View::viewDidMoveToWindow();
  if (Window* owner = window()) {
    owner->noteNeedsDisplay();
  }
}

}  // namespace pal
