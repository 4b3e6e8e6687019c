#include "pal/gtk/WindowPresenter.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#endif

namespace pal::gtk {

WindowPresenter::~WindowPresenter() {
  closeAll();
}

void WindowPresenter::closeAll() {
  // A host's teardown may run code that asks for hosts again: take them out of the map first.
  auto hosts = std::move(hosts_);
  hosts_.clear();
  hosts.clear();
}

HostWindow& WindowPresenter::hostFor(Window& window) {
  auto found = hosts_.find(&window);
  if (found != hosts_.end()) {
    return *found->second;
  }
  auto host = std::make_unique<HostWindow>(window.sharedFrom<Window>(), application_);
  host->setTitle(window.title());
  HostWindow& made = *host;
  hosts_[&window] = std::move(host);
  return made;
}

void WindowPresenter::orderFront(Window& window) {
  hostFor(window).show();
}

void WindowPresenter::close(Window& window) {
  auto found = hosts_.find(&window);
  if (found != hosts_.end()) {
    found->second->close();
  }
}

void WindowPresenter::miniaturize(Window& window) {
  auto found = hosts_.find(&window);
  if (found != hosts_.end()) {
    found->second->miniaturize();
  }
}

void WindowPresenter::titleChanged(Window& window) {
  auto found = hosts_.find(&window);
  if (found != hosts_.end()) {
    found->second->setTitle(window.title());
  }
}

void WindowPresenter::contentSizeChanged(Window& window) {
  auto found = hosts_.find(&window);
  if (found != hosts_.end()) {
    found->second->followContentSize();
  }
}

GdkMonitor* WindowPresenter::monitorFor(const Window* window) const {
  GdkDisplay* display = gdk_display_get_default();
  if (!display) {
    return nullptr;
  }
  if (window) {
    auto found = hosts_.find(window);
    if (found != hosts_.end()) {
      if (GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(found->second->gtkWindow()))) {
        if (GdkMonitor* monitor = gdk_display_get_monitor_at_surface(display, surface)) {
          return monitor;
        }
      }
    }
  }
  GListModel* monitors = gdk_display_get_monitors(display);
  if (!monitors || g_list_model_get_n_items(monitors) == 0) {
    return nullptr;
  }
  auto* first = static_cast<GdkMonitor*>(g_list_model_get_item(monitors, 0));
  g_object_unref(first);  // the list keeps it
  return first;
}

namespace {
// GDK measures from the top left of the desktop; screens here have their origin at the bottom left of the
// first screen.
Rect flipped(const GdkRectangle& area, int desktopHeight) {
  return Rect{{static_cast<double>(area.x), static_cast<double>(desktopHeight - area.y - area.height)},
              {static_cast<double>(area.width), static_cast<double>(area.height)}};
}
}  // namespace

std::optional<Rect> WindowPresenter::screenFrame(const Window* window) {
  GdkMonitor* monitor = monitorFor(window);
  if (!monitor) {
    return std::nullopt;
  }
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  return flipped(geometry, geometry.y + geometry.height);
}

std::optional<Rect> WindowPresenter::screenVisibleFrame(const Window* window) {
  GdkMonitor* monitor = monitorFor(window);
  if (!monitor) {
    return std::nullopt;
  }
  GdkRectangle geometry{};
  gdk_monitor_get_geometry(monitor, &geometry);
  GdkRectangle visible = geometry;
#ifdef GDK_WINDOWING_X11
  if (GDK_IS_X11_MONITOR(monitor)) {
    gdk_x11_monitor_get_workarea(monitor, &visible);
  }
#endif
  return flipped(visible, geometry.y + geometry.height);
}

std::optional<Rect> WindowPresenter::contentFrameOnScreen(const Window& window) {
  auto found = hosts_.find(&window);
  if (found == hosts_.end()) {
    return std::nullopt;
  }
  const std::optional<GdkRectangle> content = found->second->contentOnDesktop();
  const std::optional<Rect> screen = screenFrame(&window);
  if (!content || !screen) {
    return std::nullopt;
  }
  return flipped(*content, static_cast<int>(screen->maxY()));
}

void WindowPresenter::frameOriginChanged(Window& window, Point origin) {
  const std::optional<Rect> screen = screenFrame(&window);
  if (!screen) {
    return;
  }
  // The frame's top edge, measured down from the top of the desktop.
  const double top = screen->maxY() - (origin.y + window.frame().height());
  hostFor(window).placeAt(static_cast<int>(origin.x), static_cast<int>(top));
}

}  // namespace pal::gtk
