/*
 * Shows a window's toolbar view inside a GTK drawing area. Refreshing sizes or hides the area and
 * queues a redraw, drawing renders the view into a bitmap and paints that, and a primary press is
 * passed to the view as a mouse-down. The window is held by reference and must outlive the band.
 */
#include "pal/gtk/ToolbarBand.h"

#include <cmath>

#include "pal/ui/Event.h"
#include "pal/ui/GraphicsContext.h"

namespace pal::gtk {

ToolbarBand::ToolbarBand(Window& window)
    : window_(window), area_(GObjectPtr<GtkWidget>::adopt(gtk_drawing_area_new())) {
  gtk_widget_set_hexpand(area_.get(), TRUE);
  gtk_widget_set_vexpand(area_.get(), FALSE);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_.get()), &ToolbarBand::draw, this, nullptr);
  click_ = gtk_gesture_click_new();
  gtk_gesture_single_set_button(GTK_GESTURE_SINGLE(click_), GDK_BUTTON_PRIMARY);
  g_signal_connect(click_, "pressed", G_CALLBACK(&ToolbarBand::pressed), this);
  gtk_widget_add_controller(area_.get(), GTK_EVENT_CONTROLLER(click_));
  refresh();
}

ToolbarBand::~ToolbarBand() {
  // The area may live on in its container, so the press handler and the draw function, which both
  // hold this object's bare pointer, are removed. The area owns the gesture, and area_ still keeps
  // it alive here.
  g_signal_handlers_disconnect_by_data(click_, this);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_.get()), nullptr, nullptr, nullptr);
}

// Gives whole pixels, as GTK needs: 37.6 becomes 38. Zero means no band, and refresh then hides
// the area.
int ToolbarBand::height() const {
  return window_.toolbarBandView() && window_.isToolbarVisible()
             ? static_cast<int>(std::lround(window_.toolbarHeight()))
             : 0;
}

void ToolbarBand::refresh() {
  const int bandHeight = height();
  GtkWidget* area = area_.get();
  if (bandHeight == 0) {
    // Most windows have no toolbar: this is all their views' redraws cost here.
    if (gtk_widget_get_visible(area)) {
      gtk_widget_set_visible(area, FALSE);
    }
    return;
  }
  if (gtk_drawing_area_get_content_height(GTK_DRAWING_AREA(area)) != bandHeight) {
    gtk_drawing_area_set_content_height(GTK_DRAWING_AREA(area), bandHeight);
  }
  gtk_widget_set_visible(area, TRUE);
  gtk_widget_queue_draw(area);
}

void ToolbarBand::draw(GtkDrawingArea*, cairo_t* cr, int width, int height, gpointer data) {
  auto* self = static_cast<ToolbarBand*>(data);
  View* view = self->window_.toolbarBandView();
  if (!view || width <= 0 || height <= 0) {
    return;
  }
  const Size size{static_cast<double>(width), static_cast<double>(height)};
  if (view->frame().size != size) {
    view->setFrame(Rect{{0, 0}, size});
  }
  const double scale = self->window_.backingScaleFactor();
  auto context = GraphicsContext::makeBitmap(size, scale);
  context->setFillColor(self->window_.backgroundColor());
  context->fillRect(Rect{{0, 0}, size});
  // Without an image the band shows just the window's background.
  if (const Ref<Image> items = view->cacheDisplayInRect(view->bounds(), scale)) {
    context->drawImage(*items, Rect{{0, 0}, size});
  }
  cairo_surface_t* picture = cairo_get_target(context->cairo());
  cairo_surface_flush(picture);
  cairo_save(cr);
  // The bitmap is in device pixels while cr works in GTK's logical units: at scale 2 a picture
  // 1600 wide is drawn at 0.5 and covers 800.
  cairo_scale(cr, 1 / scale, 1 / scale);
  cairo_set_source_surface(cr, picture, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

void ToolbarBand::pressed(GtkGestureClick* gesture, int, double x, double y, gpointer data) {
  auto* self = static_cast<ToolbarBand*>(data);
  View* view = self->window_.toolbarBandView();
  if (!view) {
    return;
  }
  // The band's view is a root view: its base coordinates have their origin at its bottom left.
  const double bandHeight = gtk_widget_get_height(self->area_.get());
  const guint32 time = gtk_event_controller_get_current_event_time(GTK_EVENT_CONTROLLER(gesture));
  // GTK measures y from the top, so in a band 40 high a press at 10 becomes 30. Event time goes
  // from milliseconds to seconds, 2500 to 2.5.
  view->mouseDown(Event::mouseEvent(EventType::LeftMouseDown, {x, bandHeight - y}, 0, time / 1000.0));
  // The press may have selected another item and changed the page: both are drawn again.
  self->refresh();
}

}  // namespace pal::gtk
