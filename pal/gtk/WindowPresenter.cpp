#include "pal/gtk/WindowPresenter.h"

#include <cmath>
#include <vector>

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>

#include <X11/Xlibint.h>
#endif

namespace pal::gtk {

namespace {

#ifdef GDK_WINDOWING_X11
// The presenter whose windows the X error filter knows, and the filters it chains to.
WindowPresenter* errorPresenter = nullptr;
using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);
WireToError previousBadWindow = nullptr;
WireToError previousBadDrawable = nullptr;
WireToError previousBadPixmap = nullptr;
bool errorFilterInstalled = false;
bool droppedGoneWindowError = false;

// A request on a window of ours that the desktop destroyed, made before its destroy event was read, fails
// with BadWindow or BadDrawable: the window is gone, which its destroy event tells in turn. Such errors are
// dropped when Xlib reads them, whichever error handler is installed then (GDK installs its own, which ends
// the program, while it traps errors of its own requests). A pixmap made for the gone window (the
// renderer's) was never made, and freeing it fails in turn: once a window has gone, a FreePixmap naming no
// pixmap is dropped too (freeing what does not exist leaves the server as the request wanted it). Every
// other error goes on as before.
Bool dropErrorOfGoneWindow(Display* display, XErrorEvent* host, xError* wire) {
  if (wire->errorCode == BadPixmap) {
    if (droppedGoneWindowError && wire->majorCode == X_FreePixmap) {
      return False;
    }
    return previousBadPixmap ? previousBadPixmap(display, host, wire) : True;
  }
  if (errorPresenter && errorPresenter->isOwnX11Window(wire->resourceID)) {
    droppedGoneWindowError = true;
    return False;
  }
  const WireToError previous = wire->errorCode == BadWindow ? previousBadWindow : previousBadDrawable;
  return previous ? previous(display, host, wire) : True;
}
#endif

}  // namespace

WindowPresenter::~WindowPresenter() {
#ifdef GDK_WINDOWING_X11
  if (errorPresenter == this) {
    errorPresenter = nullptr;
  }
#endif
  if (watchedDisplay_) {
    g_signal_handlers_disconnect_by_data(watchedDisplay_, this);
  }

  closeAll();
}

void WindowPresenter::closeAll() {
  if (destroyedIdle_) {
    g_source_remove(destroyedIdle_);
    destroyedIdle_ = 0;
  }
  destroyed_.clear();
  if (placementIdle_) {
    g_source_remove(placementIdle_);
    placementIdle_ = 0;
  }
  if (keyboardIdle_) {
    g_source_remove(keyboardIdle_);
    keyboardIdle_ = 0;
  }
  children_.clear();
  released_.clear();
  for (auto& [window, host] : hosts_) {
    g_signal_handlers_disconnect_by_data(host->drawingArea(), this);
  }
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
  watchDesktopEvents();
  auto host = std::make_unique<HostWindow>(window.sharedFrom<Window>(), application_);
  host->setTitle(window.title());
  HostWindow& made = *host;
  hosts_[&window] = std::move(host);
  return made;
}

void WindowPresenter::orderFront(Window& window) {
  released_.erase(&window);
  hostFor(window).show();
  if (children_.contains(&window)) {
    // Shown, the child has its X window: put it in its place now, and again once GTK has laid it out.
    placeChild(window);
    schedulePlacement();
  }
}

void WindowPresenter::close(Window& window) {
  // Children go with their parent (their owners normally close them on the parent's will-close first).
  std::vector<Window*> children;
  for (const auto& [child, link] : children_) {
    if (link.parent == &window) {
      children.push_back(const_cast<Window*>(child));
    }
  }
  for (Window* child : children) {
    close(*child);
  }
  auto found = hosts_.find(&window);
  if (found != hosts_.end()) {
    found->second->close();
    if (released_.contains(&window)) {
      schedulePlacement();  // the idle turn also lets the host go
    }
  }
}

void WindowPresenter::miniaturize(Window& window) {
  auto found = hosts_.find(&window);
  if (found != hosts_.end()) {
    found->second->miniaturize();
  }
}

void WindowPresenter::zoom(Window& window) {
  auto found = hosts_.find(&window);
  if (found != hosts_.end()) {
    found->second->followZoom();
  }
}

void WindowPresenter::beginWindowMove(Window& window) {
  auto found = hosts_.find(&window);
  if (found != hosts_.end()) {
    found->second->beginMove();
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
    // X11 keeps a window's top-left corner as it resizes; a child keeps its bottom-left one.
    if (children_.contains(&window)) {
      placeChild(window);
    }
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
  std::optional<GdkRectangle> content = found->second->contentOnDesktop();
  const std::optional<Rect> screen = screenFrame(&window);
  if (!content || !screen) {
    return std::nullopt;
  }
  // The frame stands on the content's bottom-left corner for the size the program gave it, which GTK
  // takes on its next layout: a frame read back between the two is the one the program set.
  content->height = static_cast<int>(std::lround(window.contentSize().height));
  return Rect(flipped(*content, static_cast<int>(screen->maxY())).origin, window.contentSize());
}

Size WindowPresenter::sizeAroundFrame(const Window& window) {
  auto found = hosts_.find(&window);
  if (found == hosts_.end()) {
    return {};
  }
  const Size around = found->second->sizeAroundContent();
  // The part of the frame above the content (a toolbar band) is in both.
  const double above = window.frame().height() - window.contentSize().height;
  return {around.width, around.height > above ? around.height - above : 0};
}

bool WindowPresenter::canKeepWindowAbove(const Window& window) {
  auto found = hosts_.find(&window);
  return HostWindow::canKeepAbove(found != hosts_.end()
                                      ? gtk_widget_get_display(GTK_WIDGET(found->second->gtkWindow()))
                                      : gdk_display_get_default());
}

void WindowPresenter::frameOriginChanged(Window& window, Point origin) {
  const std::optional<Rect> screen = screenFrame(&window);
  if (!screen) {
    return;
  }
  // The frame stands on the content's bottom-left corner, as contentFrameOnScreen reads it: the content's
  // top edge, measured down from the top of the desktop.
  const double top = screen->maxY() - (origin.y + window.contentSize().height);
  hostFor(window).placeContentAt(static_cast<int>(std::lround(origin.x)), static_cast<int>(std::lround(top)));
}

}  // namespace pal::gtk

namespace pal::gtk {

namespace {

#ifdef GDK_WINDOWING_X11
// The X11 surface of a host's window, once it is on a display (nullptr elsewhere).
GdkSurface* x11SurfaceOf(const HostWindow& host) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(host.gtkWindow()));
  return surface && GDK_IS_X11_SURFACE(surface) ? surface : nullptr;
}

// Where the content area's top-left corner lies within the X window, in device pixels (a window's own
// decorations and shadows come before it).
bool contentOffsetInSurface(const HostWindow& host, int scale, int& x, int& y) {
  double inWindowX = 0;
  double inWindowY = 0;
  if (!gtk_widget_translate_coordinates(host.drawingArea(), GTK_WIDGET(host.gtkWindow()), 0, 0, &inWindowX,
                                        &inWindowY)) {
    return false;
  }
  double shadowX = 0;
  double shadowY = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(host.gtkWindow()), &shadowX, &shadowY);
  x = static_cast<int>((inWindowX + shadowX) * scale);
  y = static_cast<int>((inWindowY + shadowY) * scale);
  return true;
}
#endif

}  // namespace

void WindowPresenter::addChildWindow(Window& parent, Window& child, std::function<Point()> anchor) {
  if (&parent == &child) {
    return;
  }
  HostWindow& parentHost = hostFor(parent);
  HostWindow& childHost = hostFor(child);
  children_[&child] = ChildLink{&parent, std::move(anchor)};
  // A panel of the window: above it and without decorations of its own. It closes with the parent through
  // close() (GTK's destroy-with-parent would destroy the window under its host).
  gtk_window_set_transient_for(childHost.gtkWindow(), parentHost.gtkWindow());
  childHost.becomeBorderless();
  gtk_window_set_resizable(childHost.gtkWindow(), FALSE);
  followParentGeometry(parentHost);
  if (gtk_widget_get_visible(GTK_WIDGET(childHost.gtkWindow()))) {
    placeChild(child);
  }
}

void WindowPresenter::removeChildWindow(Window& child) {
  if (children_.erase(&child) == 0) {
    return;
  }
  // A panel let go by its parent is made anew the next time: its host goes once it has closed.
  released_.insert(&child);
  auto found = hosts_.find(&child);
  if (found != hosts_.end()) {
    gtk_window_set_transient_for(found->second->gtkWindow(), nullptr);
  }
}

const Window* WindowPresenter::parentOf(const Window& child) const {
  auto found = children_.find(&child);
  return found == children_.end() ? nullptr : found->second.parent;
}

void WindowPresenter::followParentGeometry(HostWindow& parent) {
  GtkWidget* area = parent.drawingArea();
  if (g_signal_handler_find(area, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, this) == 0) {
    // After the host's own handler, so that the view tree (and with it the anchor) has its new layout.
    g_signal_connect_after(area, "resize", G_CALLBACK(&WindowPresenter::parentResized), this);
  }
}

void WindowPresenter::parentResized(GtkDrawingArea* area, int, int, gpointer data) {
  auto* self = static_cast<WindowPresenter*>(data);
  for (const auto& [window, host] : self->hosts_) {
    if (host->drawingArea() == GTK_WIDGET(area)) {
      self->placeChildrenOf(*window);
      return;
    }
  }
}

void WindowPresenter::watchDesktopEvents() {
#ifdef GDK_WINDOWING_X11
  GdkDisplay* display = gdk_display_get_default();
  if (watchedDisplay_ || !display || !GDK_IS_X11_DISPLAY(display)) {
    return;
  }
  // GTK 4 tells nothing of a window moved on the desktop; X11 does, with a ConfigureNotify.
  watchedDisplay_ = display;
  g_signal_connect(display, "xevent", G_CALLBACK(&WindowPresenter::desktopEvent), this);
  errorPresenter = this;
  if (!errorFilterInstalled) {
    errorFilterInstalled = true;
    Display* xdisplay = gdk_x11_display_get_xdisplay(display);
    previousBadWindow = XESetWireToError(xdisplay, BadWindow, &dropErrorOfGoneWindow);
    previousBadDrawable = XESetWireToError(xdisplay, BadDrawable, &dropErrorOfGoneWindow);
    previousBadPixmap = XESetWireToError(xdisplay, BadPixmap, &dropErrorOfGoneWindow);
  }
#endif
}

bool WindowPresenter::isOwnX11Window(unsigned long xid) const {
  return xid != 0 && (destroyedX11Windows_.contains(xid) || hostHasX11Window(xid));
}

bool WindowPresenter::hostHasX11Window(unsigned long xid) const {
  if (xid == 0) {
    return false;
  }
  for (const auto& [window, host] : hosts_) {
    if (host->x11Window() == xid) {
      return true;
    }
  }
  return false;
}

gboolean WindowPresenter::destroyedWindowsDue(gpointer data) {
  auto* self = static_cast<WindowPresenter*>(data);
  self->destroyedIdle_ = 0;
#ifdef GDK_WINDOWING_X11
  auto destroyed = std::exchange(self->destroyed_, {});
  for (DesktopDestroy& gone : destroyed) {
    auto* event = static_cast<XEvent*>(gone.event.get());
    const unsigned long xid = event->xdestroywindow.window;
    auto found = self->hosts_.find(gone.window);
    if (found != self->hosts_.end() && found->second->x11Window() == xid) {
      found->second->closeDestroyedByDesktop();
    }
    // GDK hears of the destroy once no host has the window any more: for a window it destroyed itself, it
    // only forgets it.
    if (self->watchedDisplay_ && !self->hostHasX11Window(xid)) {
      self->replayed_.insert(xid);
      XPutBackEvent(gdk_x11_display_get_xdisplay(self->watchedDisplay_), event);
    }
  }
#endif
  return G_SOURCE_REMOVE;
}

gboolean WindowPresenter::desktopEvent(GdkDisplay*, gpointer xevent, gpointer data) {
#ifdef GDK_WINDOWING_X11
  auto* self = static_cast<WindowPresenter*>(data);
  const auto* event = static_cast<const XEvent*>(xevent);
  if (event->type == ConfigureNotify && !self->children_.empty()) {
    // GDK takes the event in after this handler: the children move once it has.
    self->schedulePlacement();
  }
  if (event->type == UnmapNotify) {
    self->scheduleKeyboardCheck();
  }
  if (event->type == DestroyNotify) {
    const unsigned long xid = event->xdestroywindow.window;
    if (self->replayed_.erase(xid)) {
      return FALSE;
    }
    for (const auto& [window, host] : self->hosts_) {
      if (xid != 0 && host->x11Window() == xid) {
        // Destroyed by someone else: GDK must not see it before the window has closed.
        self->destroyedX11Windows_.insert(xid);
        auto copy = std::make_shared<XEvent>(*event);
        self->destroyed_.push_back({window, std::static_pointer_cast<void>(copy)});
        if (!self->destroyedIdle_) {
          self->destroyedIdle_ =
              g_idle_add_full(G_PRIORITY_HIGH, &WindowPresenter::destroyedWindowsDue, self, nullptr);
        }
        return TRUE;
      }
    }
  }
#endif
  return FALSE;
}

void WindowPresenter::scheduleKeyboardCheck() {
  if (!keyboardIdle_ && watchedDisplay_ && !HostWindow::hasWindowManager(watchedDisplay_)) {
    keyboardIdle_ = g_idle_add(&WindowPresenter::keyboardCheckDue, this);
  }
}

gboolean WindowPresenter::keyboardCheckDue(gpointer data) {
  auto* self = static_cast<WindowPresenter*>(data);
  self->keyboardIdle_ = 0;
#ifdef GDK_WINDOWING_X11
  Display* xdisplay = gdk_x11_display_get_xdisplay(self->watchedDisplay_);
  ::Window focus = 0;
  int revert = 0;
  XGetInputFocus(xdisplay, &focus, &revert);
  if (focus != None && focus != PointerRoot && focus != DefaultRootWindow(xdisplay)) {
    return G_SOURCE_REMOVE;  // some window has it
  }
  HostWindow* last = nullptr;
  for (const auto& [window, host] : self->hosts_) {
    GtkWidget* widget = GTK_WIDGET(host->gtkWindow());
    if (gtk_widget_get_mapped(widget) && window->canBecomeKeyWindow() && host->lastActivated() > 0 &&
        (!last || host->lastActivated() > last->lastActivated())) {
      last = host.get();
    }
  }
  if (last) {
    gtk_window_present(last->gtkWindow());
  }
#endif
  return G_SOURCE_REMOVE;
}

void WindowPresenter::schedulePlacement() {
  if (!placementIdle_) {
    placementIdle_ = g_idle_add(&WindowPresenter::placementDue, this);
  }
}

gboolean WindowPresenter::placementDue(gpointer data) {
  auto* self = static_cast<WindowPresenter*>(data);
  self->placementIdle_ = 0;
  for (auto it = self->released_.begin(); it != self->released_.end();) {
    auto host = self->hosts_.find(*it);
    if (host != self->hosts_.end() && !gtk_widget_get_visible(GTK_WIDGET(host->second->gtkWindow()))) {
      // Out of the map first: the host's teardown may ask for hosts again.
      auto gone = std::move(host->second);
      self->hosts_.erase(host);
      g_signal_handlers_disconnect_by_data(gone->drawingArea(), self);
      gone.reset();
      it = self->released_.erase(it);
    } else if (host == self->hosts_.end()) {
      it = self->released_.erase(it);
    } else {
      ++it;
    }
  }
  std::vector<const Window*> children;
  for (const auto& [child, link] : self->children_) {
    children.push_back(child);
  }
  for (const Window* child : children) {
    if (self->children_.contains(child)) {
      self->placeChild(*child);
    }
  }
  return G_SOURCE_REMOVE;
}

void WindowPresenter::placeChildrenOf(const Window& parent) {
  std::vector<const Window*> children;
  for (const auto& [child, link] : children_) {
    if (link.parent == &parent) {
      children.push_back(child);
    }
  }
  for (const Window* child : children) {
    placeChild(*child);
  }
}

void WindowPresenter::placeChild(const Window& child) {
#ifdef GDK_WINDOWING_X11
  auto link = children_.find(&child);
  if (link == children_.end() || !link->second.anchor) {
    return;
  }
  auto parentHost = hosts_.find(link->second.parent);
  auto childHost = hosts_.find(&child);
  if (parentHost == hosts_.end() || childHost == hosts_.end() ||
      !gtk_widget_get_visible(GTK_WIDGET(childHost->second->gtkWindow()))) {
    return;
  }
  GdkSurface* parentSurface = x11SurfaceOf(*parentHost->second);
  GdkSurface* childSurface = x11SurfaceOf(*childHost->second);
  if (!parentSurface || !childSurface) {
    return;
  }
  const int scale = gdk_surface_get_scale_factor(parentSurface);
  int parentX = 0;
  int parentY = 0;
  int childX = 0;
  int childY = 0;
  if (!contentOffsetInSurface(*parentHost->second, scale, parentX, parentY) ||
      !contentOffsetInSurface(*childHost->second, scale, childX, childY)) {
    return;
  }
  Display* xdisplay = GDK_SURFACE_XDISPLAY(parentSurface);
  const ::Window root = DefaultRootWindow(xdisplay);
  int rootX = 0;
  int rootY = 0;
  ::Window under = 0;
  if (!XTranslateCoordinates(xdisplay, GDK_SURFACE_XID(parentSurface), root, parentX, parentY, &rootX, &rootY,
                             &under)) {
    return;
  }
  // The anchor counts up from the bottom of the parent's content; the desktop counts down from its top.
  const Point anchor = link->second.anchor();
  const double parentHeight = link->second.parent->contentSize().height;
  const double childHeight = child.contentSize().height;
  const int x = rootX + static_cast<int>(anchor.x * scale) - childX;
  const int y = rootY + static_cast<int>((parentHeight - anchor.y - childHeight) * scale) - childY;
  XMoveWindow(xdisplay, GDK_SURFACE_XID(childSurface), x, y);
  XFlush(xdisplay);
#else
  (void)child;
#endif
}

}  // namespace pal::gtk
