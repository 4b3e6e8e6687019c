#pragma once
// pal::gtk::ToolbarBand: the strip of a GtkWindow above the content that shows a pal::Window's toolbar band
// view (Window::toolbarBandView). It draws the view on the window's background colour at the window's
// backing scale and gives it the primary button's presses; it hides itself while the window shows no
// toolbar. Main thread only.

#include <gtk/gtk.h>

#include "pal/gtk/GObjectPtr.h"
#include "pal/ui/Window.h"

namespace pal::gtk {

class ToolbarBand {
 public:
  explicit ToolbarBand(Window& window);
  ~ToolbarBand();
  ToolbarBand(const ToolbarBand&) = delete;
  ToolbarBand& operator=(const ToolbarBand&) = delete;

  GtkWidget* widget() const { return area_.get(); }
  // The band's height now: the toolbar's while the window has a band view, else 0.
  int height() const;
  // Follows the window: shown or hidden, its height, and a redraw (the view is no part of the window's
  // tree, so nothing else tells the band to draw again).
  void refresh();

 private:
  static void draw(GtkDrawingArea* area, cairo_t* cr, int width, int height, gpointer self);
  static void pressed(GtkGestureClick* gesture, int count, double x, double y, gpointer self);

  Window& window_;  // the host window's pal::Window, which outlives its host
  GObjectPtr<GtkWidget> area_;
  GtkGesture* click_ = nullptr;  // owned by the area
};

}  // namespace pal::gtk
