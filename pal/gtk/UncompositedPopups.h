#pragma once
// pal::gtk::UncompositedPopups: on a display without a compositor the transparent pixels of a window show
// black, so the menus' rounded corners and shadows (drawn on transparent pixels around them) stood in black
// squares. There the popovers are drawn square and without shadows; as a compositor comes or goes, the look
// follows. Main thread only.

#include <gtk/gtk.h>

namespace pal::gtk {

class UncompositedPopups {
 public:
  // From now on the display's popovers follow whether it is composited.
  static void follow(GdkDisplay* display);
  // The look for popovers on a display without a compositor (a style sheet).
  static const char* styleSheet();

 private:
  static void compositedChanged(GObject* display, GParamSpec*, gpointer);
  static void apply(GdkDisplay* display);
};

}  // namespace pal::gtk
