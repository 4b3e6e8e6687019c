#pragma once
// pal::NativeView: a view whose content is a widget of the desktop toolkit rather than our own drawing (a
// web page). The window's host places the widget over the window's content at the view's frame for as long
// as the view is in the window and not hidden; headless the view only keeps its place in the tree.

#include "pal/ui/View.h"

namespace pal {

class NativeView : public View {
 public:
  using View::View;

  // The toolkit's widget (a GtkWidget on the desktop), or nullptr while there is none.
  virtual void* nativeWidget() const = 0;

  // A change of place or visibility is a change the host has to follow at its next paint.
  void frameDidChange() override;
  void setHidden(bool hidden) override;
  void viewDidMoveToWindow() override;
  void viewWillMoveToWindow(Window* newWindow) override;
};

}  // namespace pal
