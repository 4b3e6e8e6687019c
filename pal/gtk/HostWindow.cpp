#include "pal/gtk/HostWindow.h"

#ifdef GDK_WINDOWING_X11
#include <gdk/x11/gdkx.h>
#include <X11/Xatom.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/gtk/ContextMenuPopup.h"
#include "pal/gtk/EventTranslator.h"
#include "pal/ui/Application.h"
#include "pal/ui/CairoSupport.h"
#include "pal/ui/Cursor.h"
#include "pal/ui/DraggingDestination.h"
#include "pal/ui/NativeView.h"
#include "pal/ui/WindowButton.h"
#include "pal/ui/WindowNotifications.h"

namespace pal::gtk {

namespace {

std::map<const Window*, HostWindow*>& hosts() {
  static std::map<const Window*, HostWindow*> registry;
  return registry;
}

double seconds(guint32 milliseconds) {
  return milliseconds / 1000.0;
}

// GDK numbers buttons from 1 (primary) and 3 (secondary); the platform has 0 and 1.
std::optional<bool> isLeftButton(int gdkButton) {
  if (gdkButton == GDK_BUTTON_PRIMARY)
    return true;
  if (gdkButton == GDK_BUTTON_SECONDARY)
    return false;
  return std::nullopt;
}

}  // namespace

HostWindow::HostWindow(Ref<Window> window, GtkApplication* application)
    : window_(std::move(window)), alive_(std::make_shared<HostWindow*>(this)) {
  // GTK's toplevel list owns the new window; the host holds a reference of its own until it has destroyed
  // the window.
  gtkWindow_ = GObjectPtr<GtkWindow>::adopt(GTK_WINDOW(g_object_ref_sink(gtk_window_new())));
  if (application) {
    gtk_window_set_application(gtkWindow_.get(), application);
  }
  gtk_window_set_title(gtkWindow_.get(), window_->title().c_str());
  // A window without a title bar (a floating preview) gets no desktop decorations either.
  if (!(window_->styleMask() & WindowStyleMaskTitled)) {
    gtk_window_set_decorated(gtkWindow_.get(), FALSE);
  } else if (window_->styleMask() & WindowStyleMaskFullSizeContentView) {
    // The content reaches the window's top edge and draws the title area and its buttons itself: the
    // window is decorated by GTK (client side), with an empty title bar of its own, so the desktop adds
    // none above it.
    // GTK then draws the window's frame itself and resizes the window from it through the desktop.
    GtkWidget* titlebar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_visible(titlebar, FALSE);
    gtk_window_set_titlebar(gtkWindow_.get(), titlebar);
    ownTitleArea_ = true;
  }

  area_ = gtk_drawing_area_new();
  gtk_widget_set_focusable(area_, TRUE);
  gtk_widget_set_hexpand(area_, TRUE);
  gtk_widget_set_vexpand(area_, TRUE);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), &HostWindow::draw, this, nullptr);
  g_signal_connect(area_, "resize", G_CALLBACK(&HostWindow::resized), this);
  // Native widgets of the view tree (web pages) lie over the drawing area, where their views are.
  overlay_ = gtk_overlay_new();
  gtk_overlay_set_child(GTK_OVERLAY(overlay_), area_);
  // The patch: a small drawing area over the content that repaints one part of it. It lies under every
  // native widget and lets input through to the content.
  patch_ = gtk_drawing_area_new();
  gtk_widget_set_can_target(patch_, FALSE);
  gtk_widget_set_can_focus(patch_, FALSE);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(patch_), &HostWindow::drawPatch, this, nullptr);
  gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), patch_);
  g_signal_connect(overlay_, "get-child-position", G_CALLBACK(&HostWindow::nativeChildPosition), this);
  // A window's toolbar band (the preferences' page switcher) lies between any menu bar and the content.
  band_ = std::make_unique<ToolbarBand>(*window_);
  column_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_box_append(GTK_BOX(column_), band_->widget());
  gtk_box_append(GTK_BOX(column_), overlay_);
  gtk_window_set_child(gtkWindow_.get(), column_);
  const Size size = window_->contentSize();
  gtk_window_set_default_size(gtkWindow_.get(), static_cast<int>(size.width),
                              static_cast<int>(size.height) + band_->height());

  // Moves anywhere over the window, the menu bar included.
  pointerWatch_ = gtk_event_controller_motion_new();
  g_signal_connect(pointerWatch_, "motion", G_CALLBACK(&HostWindow::pointerMovedOverWindow), this);
  gtk_widget_add_controller(GTK_WIDGET(gtkWindow_.get()), pointerWatch_);

  // GTK 4 hands crossings to the widgets' crossing controllers only, never to a legacy controller: the
  // content's entries and exits come from a motion controller of their own.
  GtkEventController* crossing = gtk_event_controller_motion_new();
  g_signal_connect(crossing, "enter", G_CALLBACK(&HostWindow::pointerEnteredContent), this);
  g_signal_connect(crossing, "leave", G_CALLBACK(&HostWindow::pointerLeftContent), this);
  gtk_widget_add_controller(area_, crossing);

  GtkEventController* legacy = gtk_event_controller_legacy_new();
  g_signal_connect(legacy, "event", G_CALLBACK(&HostWindow::handleEvent), this);
  gtk_widget_add_controller(area_, legacy);

  dropTarget_ = gtk_drop_target_new(GDK_TYPE_FILE_LIST, GDK_ACTION_COPY);
  gtk_drop_target_set_preload(dropTarget_, TRUE);
  g_signal_connect(dropTarget_, "enter", G_CALLBACK(&HostWindow::dropEnter), this);
  g_signal_connect(dropTarget_, "motion", G_CALLBACK(&HostWindow::dropMotion), this);
  g_signal_connect(dropTarget_, "leave", G_CALLBACK(&HostWindow::dropLeave), this);
  g_signal_connect(dropTarget_, "drop", G_CALLBACK(&HostWindow::dropReceived), this);
  gtk_widget_add_controller(area_, GTK_EVENT_CONTROLLER(dropTarget_));

  // A pinch (touchpad or touch screen) goes to the magnification recognizer under the fingers; it is seen
  // before the legacy controller, which takes every event it is given.
  GtkGesture* zoom = gtk_gesture_zoom_new();
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(zoom), GTK_PHASE_CAPTURE);
  g_signal_connect(zoom, "begin", G_CALLBACK(&HostWindow::zoomBegan), this);
  g_signal_connect(zoom, "scale-changed", G_CALLBACK(&HostWindow::zoomScaleChanged), this);
  g_signal_connect(zoom, "end", G_CALLBACK(&HostWindow::zoomEnded), this);
  g_signal_connect(zoom, "cancel", G_CALLBACK(&HostWindow::zoomCancelled), this);
  gtk_widget_add_controller(area_, GTK_EVENT_CONTROLLER(zoom));

  g_signal_connect(gtkWindow_.get(), "close-request", G_CALLBACK(&HostWindow::closeRequested), this);
  g_signal_connect(gtkWindow_.get(), "notify::is-active", G_CALLBACK(&HostWindow::activeChanged), this);
  g_signal_connect(gtkWindow_.get(), "notify::focus-widget", G_CALLBACK(&HostWindow::focusWidgetChanged),
                   this);
  g_signal_connect(gtkWindow_.get(), "notify::fullscreened", G_CALLBACK(&HostWindow::fullScreenChanged),
                   this);
  g_signal_connect(area_, "notify::scale-factor", G_CALLBACK(&HostWindow::scaleChanged), this);
  g_signal_connect(gtkWindow_.get(), "realize", G_CALLBACK(&HostWindow::realized), this);
  g_signal_connect(gtkWindow_.get(), "map", G_CALLBACK(&HostWindow::mapped), this);

  window_->setNeedsDisplayHandler([this] { viewsNeedDisplay(); });
  window_->setMinSizeHandler([this](Size size) { applyContentMinSize(size); });
  window_->setMaxSizeHandler([this](Size size) { maxSize_ = size; });
  applyContentMinSize(window_->minSize());
  window_->setStandardButtonsHandler([this] { applyStandardButtons(); });
  applyStandardButtons();
  window_->setLevelHandler([this](int) { applyLevel(); });
  hosts()[window_.get()] = this;
  setPointerHidden(Cursor::isHiddenUntilMouseMoves());
}

HostWindow::~HostWindow() {
  *alive_ = nullptr;
  if (placementCheckTimer_) {
    g_source_remove(placementCheckTimer_);
  }
  if (viewsDrawTimer_) {
    g_source_remove(viewsDrawTimer_);
  }
  if (focusReturnIdle_) {
    g_source_remove(focusReturnIdle_);
  }
  unwatchPopover();
  if (menuBarPress_) {
    g_signal_handlers_disconnect_by_data(menuBarPress_, this);
  }
  for (const NativePlacement& placed : nativeViews_) {
    gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), placed.widget);
    g_object_unref(placed.widget);
  }
  nativeViews_.clear();
  // Each drawer is detached while its area's context still exists.
  while (!glVideos_.empty()) {
    removeGlVideo(glVideos_.begin());
  }
  g_signal_handlers_disconnect_by_data(overlay_, this);
  ContextMenuPopup::dropFor(area_);
  hosts().erase(window_.get());
  window_->setNeedsDisplayHandler(nullptr);
  window_->setMinSizeHandler(nullptr);
  window_->setMaxSizeHandler(nullptr);
  window_->setStandardButtonsHandler(nullptr);
  window_->setLevelHandler(nullptr);
  if (surface_) {
    g_signal_handlers_disconnect_by_data(surface_, this);
    g_object_unref(surface_);
  }
  for (const auto& weak : videoViews_) {
    if (auto view = weak.lock()) {
      view->setFrameHandler(nullptr);
      view->setGlDrawerHandler(nullptr);
    }
  }
  g_signal_handlers_disconnect_by_data(gtkWindow_.get(), this);
  g_signal_handlers_disconnect_by_data(area_, this);
  g_signal_handlers_disconnect_by_data(dropTarget_, this);
  g_signal_handlers_disconnect_by_data(pointerWatch_, this);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(area_), nullptr, nullptr, nullptr);
  gtk_drawing_area_set_draw_func(GTK_DRAWING_AREA(patch_), nullptr, nullptr, nullptr);
  gtk_window_destroy(gtkWindow_.get());
  gtkWindow_.reset();
}

HostWindow* HostWindow::hostFor(const Window* window) {
  auto found = hosts().find(window);
  return found == hosts().end() ? nullptr : found->second;
}

void HostWindow::show() {
  closed_ = false;
  if (!window_->canBecomeKeyWindow()) {
    // Shown without being activated (presenting asks the desktop to focus a window already shown).
    gtk_widget_set_visible(GTK_WIDGET(gtkWindow_.get()), TRUE);
    return;
  }
  gtk_window_present(gtkWindow_.get());
  gtk_widget_grab_focus(area_);
}

void HostWindow::setTitle(const std::string& title) {
  gtk_window_set_title(gtkWindow_.get(), title.c_str());
}

std::string HostWindow::title() const {
  const char* text = gtk_window_get_title(gtkWindow_.get());
  return text ? text : "";
}

void HostWindow::setContentMinSize(Size size) {
  window_->setMinSize(size);
}

void HostWindow::applyContentMinSize(Size size) {
  gtk_widget_set_size_request(area_, static_cast<int>(size.width), static_cast<int>(size.height));
}

void HostWindow::setContentMaxSize(Size size) {
  maxSize_ = size;
  int minWidth = 0;
  int minHeight = 0;
  gtk_widget_get_size_request(area_, &minWidth, &minHeight);
  gtk_window_set_resizable(gtkWindow_.get(), !(minWidth == static_cast<int>(size.width) &&
                                               minHeight == static_cast<int>(size.height)));
}

void HostWindow::post(const char* name) {
  NotificationCenter::defaultCenter().post(name, window_);
}

void HostWindow::toggleFullScreen() {
  fullScreenRequested_ = true;
  if (fullScreen_) {
    post(kWindowWillExitFullScreenNotification);
    gtk_window_unfullscreen(gtkWindow_.get());
  } else {
    post(kWindowWillEnterFullScreenNotification);
    gtk_window_fullscreen(gtkWindow_.get());
  }
}

void HostWindow::fullScreenChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  const bool now = gtk_window_is_fullscreen(self->gtkWindow_.get());
  if (now == self->fullScreen_) {
    return;
  }
  // A change the desktop made on its own gets its will-notification now.
  if (!self->fullScreenRequested_) {
    self->post(now ? kWindowWillEnterFullScreenNotification : kWindowWillExitFullScreenNotification);
  }
  self->fullScreenRequested_ = false;
  self->fullScreen_ = now;
  // Full screen gives the whole monitor to the content: the menu bar steps aside until the window leaves it.
  if (self->menuBar_) {
    gtk_widget_set_visible(self->menuBar_, !now);
  }
  self->post(now ? kWindowDidEnterFullScreenNotification : kWindowDidExitFullScreenNotification);
}

void HostWindow::miniaturize() {
  gtk_window_minimize(gtkWindow_.get());
  if (!minimized_) {
    minimized_ = true;
    window_->noteMiniaturized();
    post(kWindowDidMiniaturizeNotification);
  }
}

void HostWindow::followZoom() {
  if (window_->isZoomed()) {
    gtk_window_maximize(gtkWindow_.get());
  } else {
    gtk_window_unmaximize(gtkWindow_.get());
  }
}

void HostWindow::beginMove() {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(gtkWindow_.get()));
  if (!surface || !GDK_IS_TOPLEVEL(surface) || !pressDevice_) {
    return;
  }
  // The desktop takes the pointer and the release with it: the press ends here.
  leftDown_ = false;
  clicks_.reset();
  window_->endMousePressTakenElsewhere();
  gdk_toplevel_begin_move(GDK_TOPLEVEL(surface), pressDevice_, GDK_BUTTON_PRIMARY, pressSurfaceX_,
                          pressSurfaceY_, lastEventTime_);
}

void HostWindow::realized(GtkWidget*, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(self->gtkWindow_.get()));
  if (!surface || surface == self->surface_) {
    return;
  }
  if (self->surface_) {
    g_signal_handlers_disconnect_by_data(self->surface_, self);
    g_object_unref(self->surface_);
  }
  self->surface_ = GDK_SURFACE(g_object_ref(surface));
  g_signal_connect(surface, "notify::state", G_CALLBACK(&HostWindow::surfaceStateChanged), self);
  if (!self->window_->canBecomeKeyWindow()) {
    self->refuseDesktopFocus();
  }
}

void HostWindow::refuseDesktopFocus() {
#ifdef GDK_WINDOWING_X11
  // Before the window is mapped: a user time of 0 asks the window manager not to focus it when it maps
  // (without a manager the keyboard stays where it was anyway).
  if (surface_ && GDK_IS_X11_SURFACE(surface_)) {
    gdk_x11_surface_set_user_time(surface_, 0);
  }
#endif
}

void HostWindow::surfaceStateChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  if (!GDK_IS_TOPLEVEL(self->surface_)) {
    return;
  }
  const GdkToplevelState state = gdk_toplevel_get_state(GDK_TOPLEVEL(self->surface_));
  // Maximised or restored by the desktop (a double click on the title area): the zoom follows.
  self->window_->noteZoomed(state & GDK_TOPLEVEL_STATE_MAXIMIZED);
  const bool minimized = state & GDK_TOPLEVEL_STATE_MINIMIZED;
  if (minimized == self->minimized_) {
    return;
  }
  self->minimized_ = minimized;
  // X11 reports a window hidden on close as minimised: only a shown window is minimised by the desktop.
  if (self->closed_ || !gtk_widget_get_visible(GTK_WIDGET(self->gtkWindow_.get()))) {
    return;
  }
  // Minimised by the desktop (its title bar, a key of the window manager): the program hears it as from
  // its own command. Back from the dock the window is no longer miniaturised.
  if (minimized) {
    self->window_->noteMiniaturized();
    self->post(kWindowDidMiniaturizeNotification);
  } else {
    self->window_->deminiaturize();
  }
}

void HostWindow::applyStandardButtons() {
  // A window that draws its own title area draws its buttons too; hiding them must not keep the desktop
  // from closing it.
  if (ownTitleArea_) {
    return;
  }
  // GTK's own title bar has no per-button visibility but for the close button (the window's deletable
  // state); the minimise and zoom buttons stay as the desktop draws them.
  gtk_window_set_deletable(gtkWindow_.get(), !window_->isStandardButtonHidden(WindowButtonKind::Close));
}

void HostWindow::setPointerHidden(bool hidden) {
  pointerHidden_ = hidden;
  GdkCursor* blank = hidden ? gdk_cursor_new_from_name("none", nullptr) : nullptr;
  gtk_widget_set_cursor(area_, blank);
  // GTK shows a widget's cursor only once the pointer has moved over it. On X11 a pointer that lay where
  // the window appeared stayed the arrow while hidden: the X window's own cursor hides it there until the
  // next move.
  if (hidden || x11CursorSet_) {
    setX11WindowCursor(blank);
  }
  if (blank) {
    g_object_unref(blank);
  }
}

void HostWindow::pointerMovedOverWindow(GtkEventControllerMotion*, double, double, gpointer data) {
  // A move anywhere over the window: GTK now sets the pointer's cursor itself (the blank one over the
  // content while the pointer is hidden), and the X window's own would stay under it wherever GTK sets
  // none, as over the menu bar.
  auto* self = static_cast<HostWindow*>(data);
  if (self->x11CursorSet_) {
    self->setX11WindowCursor(nullptr);
  }
}

void HostWindow::pointerEnteredContent(GtkEventControllerMotion* controller,
                                       double x,
                                       double y,
                                       gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  auto* event = GTK_EVENT_CONTROLLER(controller);
  self->pointerMoved(x, y, gtk_event_controller_get_current_event_state(event),
                     seconds(gtk_event_controller_get_current_event_time(event)));
}

void HostWindow::pointerLeftContent(GtkEventControllerMotion* controller, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  // Crossings onto the right-click menu's popover come here too; the scene keeps its controls through
  // them while the menu is up.
  self->pointerLeft(seconds(gtk_event_controller_get_current_event_time(GTK_EVENT_CONTROLLER(controller))));
}

void HostWindow::setX11WindowCursor(GdkCursor* cursor) {
  GtkNative* native = gtk_widget_get_native(area_);
  GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
  GdkDisplay* display = gtk_widget_get_display(area_);
  if (!surface || !GDK_IS_X11_DISPLAY(display) || !GDK_IS_X11_SURFACE(surface)) {
    return;
  }
  ::Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  const ::Window xid = gdk_x11_surface_get_xid(surface);
  if (!xid) {
    return;
  }
  if (cursor) {
    XDefineCursor(xdisplay, xid, gdk_x11_display_get_xcursor(display, cursor));
  } else {
    XUndefineCursor(xdisplay, xid);
  }
  XFlush(xdisplay);
  x11CursorSet_ = cursor != nullptr;
}

void HostWindow::followHiddenPointer(bool hidden) {
  for (auto& [window, host] : hosts()) {
    host->setPointerHidden(hidden);
  }
}

void HostWindow::close() {
  if (closed_) {
    return;
  }
  closed_ = true;
  post(kWindowWillCloseNotification);
  window_->noteClosed();
  gtk_widget_set_visible(GTK_WIDGET(gtkWindow_.get()), FALSE);
}

unsigned long HostWindow::x11Window() const {
#ifdef GDK_WINDOWING_X11
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(gtkWindow_.get()));
  if (surface && GDK_IS_X11_SURFACE(surface)) {
    return gdk_x11_surface_get_xid(surface);
  }
#endif
  return 0;
}

void HostWindow::closeDestroyedByDesktop() {
  GtkWidget* widget = GTK_WIDGET(gtkWindow_.get());
  GdkDisplay* display = gtk_widget_get_display(widget);
#ifdef GDK_WINDOWING_X11
  const bool x11 = GDK_IS_X11_DISPLAY(display);
  if (x11) {
    gdk_x11_display_error_trap_push(display);
  }
#endif
  // The closing may let the host go (the last main window quits the program): the GtkWindow is kept for
  // the unrealizing.
  const auto keep = GObjectPtr<GtkWindow>::retain(gtkWindow_.get());
  close();
  // Hidden now; unrealized, GTK destroys the surface as one of its own (the GL renderer lets go of the
  // window first) and the next show makes a new X window.
  gtk_widget_unrealize(GTK_WIDGET(keep.get()));
#ifdef GDK_WINDOWING_X11
  if (x11) {
    gdk_x11_display_error_trap_pop_ignored(display);
  }
#endif
}

gboolean HostWindow::closeRequested(GtkWindow*, gpointer data) {
  // The GtkWindow stays alive (hidden) as long as its host; the host decides when it goes.
  static_cast<HostWindow*>(data)->close();
  return TRUE;
}

namespace {

// The popover (a menu of the menu bar, the right-click menu) open below the widget now, if any.
GtkWidget* openPopover(GtkWidget* widget) {
  if (GTK_IS_POPOVER(widget) && gtk_widget_get_visible(widget)) {
    return widget;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* open = openPopover(child)) {
      return open;
    }
  }
  return nullptr;
}

bool hasOpenPopover(GtkWidget* widget) {
  return openPopover(widget) != nullptr;
}

}  // namespace

void HostWindow::focusWidgetChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  GtkWidget* focus = gtk_window_get_focus(self->gtkWindow_.get());
  if (self->menuBar_ && focus && gtk_widget_is_ancestor(focus, self->menuBar_) && !self->focusReturnIdle_) {
    // Once the menu's popover has gone (it closes after the focus moved).
    self->focusReturnIdle_ = g_idle_add(&HostWindow::returnFocusFromMenuBar, self);
  }
}

gboolean HostWindow::returnFocusFromMenuBar(gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  self->focusReturnIdle_ = 0;
  GtkWidget* focus = gtk_window_get_focus(self->gtkWindow_.get());
  if (self->menuBar_ && focus && gtk_widget_is_ancestor(focus, self->menuBar_) &&
      !hasOpenPopover(self->menuBar_)) {
    gtk_widget_grab_focus(self->area_);
  }
  return G_SOURCE_REMOVE;
}

void HostWindow::activeChanged(GObject*, GParamSpec*, gpointer data) {
  static_cast<HostWindow*>(data)->followActivity();
}

void HostWindow::followActivity() {
  if (gtk_window_is_active(gtkWindow_.get()) && window_->canBecomeKeyWindow()) {
    lastActivated_ = g_get_monotonic_time();
    window_->makeKeyWindow();
    window_->makeMainWindow();
    notePointerAlreadyInside();
    return;
  }
  // A menu of the window's own (its bar's, its right-click menu) takes the keyboard while it is open, and
  // GTK then reports the window inactive, back and forth as the user goes from menu to menu. The user
  // still works in the window: it stays key and main, so the rows validated meanwhile reach its
  // controller. What the desktop says counts again once the menu closes.
  if (GtkWidget* popover = window_->isKeyWindow() ? openPopover(GTK_WIDGET(gtkWindow_.get())) : nullptr) {
    watchPopover(popover);
    return;
  }
  window_->resignKeyWindow();
  window_->resignMainWindow();
}

void HostWindow::watchPopover(GtkWidget* popover) {
  if (watchedPopover_ == popover) {
    return;
  }
  unwatchPopover();
  watchedPopover_ = popover;
  g_signal_connect(popover, "closed", G_CALLBACK(&HostWindow::watchedPopoverClosed), this);
}

void HostWindow::unwatchPopover() {
  if (watchedPopover_) {
    g_signal_handlers_disconnect_by_func(watchedPopover_, reinterpret_cast<gpointer>(&watchedPopoverClosed),
                                         this);
    watchedPopover_ = nullptr;
  }
}

void HostWindow::watchedPopoverClosed(GtkPopover*, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  self->unwatchPopover();
  self->followActivity();
}

void HostWindow::menuBarPressed(GtkGestureClick*, int, double, double, gpointer data) {
  // A press in the window's menu bar is work in the window, before the desktop has said so (without a
  // window manager it may never): the bar's menus are validated for this window as they open.
  auto* self = static_cast<HostWindow*>(data);
  if (self->window_->canBecomeKeyWindow()) {
    self->window_->makeKeyWindow();
    self->window_->makeMainWindow();
  }
}

void HostWindow::scaleChanged(GObject*, GParamSpec*, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  self->window_->setBackingScaleFactor(gtk_widget_get_scale_factor(self->area_));
  self->redrawAll();
}

void HostWindow::resized(GtkDrawingArea*, int width, int height, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  const Size size{static_cast<double>(width), static_cast<double>(height)};
  if (size != self->window_->contentSize()) {
    self->window_->setContentSize(size);
    self->post(kWindowDidResizeNotification);
  }
  // Activation may come before the first layout, when where the pointer lies cannot be told yet.
  self->notePointerAlreadyInside();
}

void HostWindow::draw(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
  static_cast<HostWindow*>(data)->paintContent(cr);
}

void HostWindow::drawPatch(GtkDrawingArea*, cairo_t* cr, int, int, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  // A view marked outside the patch after it was placed is shown by the whole content at the next turn.
  if (!self->patchCovers(self->window_->needsDisplayRect())) {
    self->atNextIdle([](HostWindow& host) { host.redrawAll(); });
  }
  cairo_translate(cr, -self->patchRect_.x, -self->patchRect_.y);
  cairo_rectangle(cr, self->patchRect_.x, self->patchRect_.y, self->patchRect_.width, self->patchRect_.height);
  cairo_clip(cr);
  self->paintContent(cr);
}

void HostWindow::paintContent(cairo_t* cr) {
  if (underlay_) {
    const Color& ground = *underlay_;
    cairo_set_source_rgba(cr, ground.red, ground.green, ground.blue, ground.alpha);
    // The GL areas under the content show through where their videos lie.
    cairo_save(cr);
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
    for (const auto& video : glVideos_) {
      if (const auto place = glVideoPlace(video->view().lock())) {
        cairo_rectangle(cr, place->x, place->y, place->width, place->height);
      }
    }
    cairo_fill(cr);
    cairo_restore(cr);
  }
  viewsDirty_ = false;
  // The scale can be known only once the window is on its display, which may come without a notification:
  // the backing follows it here too, so named images take their double-resolution pictures at scale 2.
  const double deviceScale = gtk_widget_get_scale_factor(area_) >= 2 ? 2 : 1;
  if (deviceScale != window_->backingScaleFactor()) {
    window_->setBackingScaleFactor(deviceScale);
  }
  scheduleNativeViewSync();
  if (!window_->displayIfNeeded() && !window_->backingSurface()) {
    return;
  }
  cairo_surface_t* backing = window_->backingSurface();
  if (!backing) {
    return;
  }
  // The video lies under the view tree: the title bar, the controls and the tips are drawn over it, and the
  // tree is transparent where the video shows.
  paintVideo(cr);
  const double scale = window_->backingScaleFactor();
  cairo_save(cr);
  cairo_scale(cr, 1 / scale, 1 / scale);
  cairo_set_source_surface(cr, backing, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
  paintSessionDragPicture(cr);
}

void HostWindow::followContentSize() {
  band_->refresh();
  const Size size = window_->contentSize();
  const int width = static_cast<int>(size.width);
  const int contentHeight = static_cast<int>(size.height);
  if (gtk_widget_get_width(area_) == width && gtk_widget_get_height(area_) == contentHeight) {
    return;
  }
  // The default size is what the GTK window has around the content too: once laid out, all the window
  // has now beyond its content (menu bar, band, the frame GTK draws itself), with the band as it will be;
  // before, the band alone.
  const Size around = sizeAroundContent();
  const int extraWidth = static_cast<int>(around.width);
  const int height = contentHeight + static_cast<int>(around.height);
  int defaultWidth = 0;
  int defaultHeight = 0;
  gtk_window_get_default_size(gtkWindow_.get(), &defaultWidth, &defaultHeight);
  if (defaultWidth == width + extraWidth && defaultHeight == height) {
    // The same default would be ignored: nudge it so the window takes the size again.
    gtk_window_set_default_size(gtkWindow_.get(), width + extraWidth + 1, height);
  }
  gtk_window_set_default_size(gtkWindow_.get(), width + extraWidth, height);
}

Size HostWindow::sizeAroundContent() const {
  GtkWidget* window = GTK_WIDGET(gtkWindow_.get());
  if (!gtk_widget_get_realized(window) || gtk_widget_get_width(area_) <= 0 || gtk_widget_get_height(area_) <= 0) {
    return {0, static_cast<double>(band_->height())};
  }
  // From one layout: the window and its content as last laid out, and the frame GTK draws around a
  // window it decorates itself, on both sides (which its default size counts too).
  double frameX = 0;
  double frameY = 0;
  gtk_native_get_surface_transform(GTK_NATIVE(gtkWindow_.get()), &frameX, &frameY);
  return {gtk_widget_get_width(window) - gtk_widget_get_width(area_) + 2 * frameX,
          gtk_widget_get_height(window) - gtk_widget_get_height(area_) - gtk_widget_get_height(band_->widget()) +
              band_->height() + 2 * frameY};
}

void HostWindow::becomeBorderless() {
  // GTK keeps the frame of a window it decorates itself (its resize border) when the window is made
  // undecorated: the title bar that made it so goes too, which GTK allows only before the window has its
  // X window.
  if (ownTitleArea_ && !gtk_widget_get_realized(GTK_WIDGET(gtkWindow_.get()))) {
    gtk_window_set_titlebar(gtkWindow_.get(), nullptr);
    ownTitleArea_ = false;
  }
  gtk_window_set_decorated(gtkWindow_.get(), FALSE);
}

void HostWindow::setMenuBar(GtkWidget* bar) {
  if (ownTitleArea_) {
    // With no title bar of the desktop's above it, the bar's empty stretch is a title area too: a drag
    // there moves the window, a double click maximises it.
    menuBar_ = gtk_window_handle_new();
    gtk_window_handle_set_child(GTK_WINDOW_HANDLE(menuBar_), bar);
  } else {
    menuBar_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
    gtk_widget_set_hexpand(bar, TRUE);
    gtk_box_append(GTK_BOX(menuBar_), bar);
  }
  // On the holder, whose capture comes before the bar's own (which validates the menus on a press).
  GtkGesture* press = gtk_gesture_click_new();
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
  g_signal_connect(press, "pressed", G_CALLBACK(&HostWindow::menuBarPressed), this);
  gtk_widget_add_controller(menuBar_, GTK_EVENT_CONTROLLER(press));
  menuBarPress_ = press;
  gtk_box_prepend(GTK_BOX(column_), menuBar_);
  gtk_widget_set_visible(menuBar_, !fullScreen_);
}

void HostWindow::setUnderlayColor(std::optional<Color> color) {
  underlay_ = color;
  redrawAll();
}

void HostWindow::placeContentAt(int x, int y) {
  placement_ = std::make_pair(x, y);
  if (gtk_widget_get_mapped(GTK_WIDGET(gtkWindow_.get()))) {
    applyPlacement();
  }
}

void HostWindow::mapped(GtkWidget*, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  self->applyPlacement();
  // The window manager forgets the state of a window it unmapped (closed): it is asked again each time.
  if (self->window_->level() > 0) {
    self->applyLevel();
  }
}

bool HostWindow::hasWindowManager(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  if (display && GDK_IS_X11_DISPLAY(display)) {
    return gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(display), "_NET_ACTIVE_WINDOW");
  }
#else
  (void)display;
#endif
  return true;
}

bool HostWindow::canKeepAbove(GdkDisplay* display) {
#ifdef GDK_WINDOWING_X11
  if (display && GDK_IS_X11_DISPLAY(display)) {
    return gdk_x11_screen_supports_net_wm_hint(gdk_x11_display_get_screen(display), "_NET_WM_STATE_ABOVE");
  }
#else
  (void)display;
#endif
  return false;
}

void HostWindow::applyLevel() {
#ifdef GDK_WINDOWING_X11
  // GTK 4 has no call for it: on X11 the window manager is asked through the extended hints, as GTK 3 did.
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(gtkWindow_.get()));
  if (!surface || !GDK_IS_X11_SURFACE(surface) || !gtk_widget_get_mapped(GTK_WIDGET(gtkWindow_.get()))) {
    return;  // applied when it maps
  }
  GdkDisplay* display = gdk_surface_get_display(surface);
  Display* xdisplay = gdk_x11_display_get_xdisplay(display);
  XClientMessageEvent message{};
  message.type = ClientMessage;
  message.window = gdk_x11_surface_get_xid(surface);
  message.message_type = gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE");
  message.format = 32;
  message.data.l[0] = window_->level() > 0 ? 1 : 0;  // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
  message.data.l[1] =
      static_cast<long>(gdk_x11_get_xatom_by_name_for_display(display, "_NET_WM_STATE_ABOVE"));
  message.data.l[2] = 0;
  message.data.l[3] = 1;  // asked by an application
  XSendEvent(xdisplay, DefaultRootWindow(xdisplay), False, SubstructureRedirectMask | SubstructureNotifyMask,
             reinterpret_cast<XEvent*>(&message));
  XFlush(xdisplay);
#endif
}

void HostWindow::applyPlacement() {
  movePlacedWindow();
  // The window manager frames a new window, and GTK lays it out, after it is mapped: the move is made
  // again for a short while until the content stands at the place.
  placementChecksLeft_ = kPlacementChecks;
  if (!placementCheckTimer_) {
    placementCheckTimer_ = g_timeout_add(kPlacementCheckMs, &HostWindow::placementCheckDue, this);
  }
}

gboolean HostWindow::placementCheckDue(gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  const std::optional<GdkRectangle> content = self->contentOnDesktop();
  const bool laidOut = gtk_widget_get_height(self->area_) > 0;
  const bool placed = self->placement_ && content && laidOut && content->x == self->placement_->first &&
                      content->y == self->placement_->second;
  if (placed || !self->placement_ || !gtk_widget_get_mapped(GTK_WIDGET(self->gtkWindow_.get())) ||
      --self->placementChecksLeft_ <= 0) {
    self->placementCheckTimer_ = 0;
    return G_SOURCE_REMOVE;
  }
  if (laidOut) {
    self->movePlacedWindow();
  }
  return G_SOURCE_CONTINUE;
}

void HostWindow::movePlacedWindow() {
  // GTK 4 leaves a toplevel's place to the desktop; on X11 the program may still ask for one, which window
  // managers grant to a mapped window that moves itself.
#ifdef GDK_WINDOWING_X11
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(gtkWindow_.get()));
  if (!placement_ || !surface || !GDK_IS_X11_SURFACE(surface)) {
    return;
  }
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  const ::Window xid = gdk_x11_surface_get_xid(surface);
  // The X window goes where the content then lies at the place: the frame GTK draws itself and whatever
  // lies above the content (a menu bar, a toolbar band) come before it.
  int offsetX = 0;
  int offsetY = 0;
  if (const std::optional<GdkRectangle> content = contentOnDesktop()) {
    ::Window child = 0;
    int x = 0;
    int y = 0;
    if (XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
      offsetX = content->x - x;
      offsetY = content->y - y;
    }
  }
  // A window manager's frame lies outside the window: a move places the frame's corner (the window's
  // gravity is north-west), the window then lies the frame's left and top edges further in.
  long frameLeft = 0;
  long frameTop = 0;
  Atom type = None;
  int format = 0;
  unsigned long count = 0;
  unsigned long remaining = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, xid, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                         XA_CARDINAL, &type, &format, &count, &remaining, &data) == Success &&
      data) {
    if (type == XA_CARDINAL && format == 32 && count == 4) {
      const auto* extents = reinterpret_cast<const long*>(data);  // left, right, top, bottom
      frameLeft = extents[0];
      frameTop = extents[2];
    }
    XFree(data);
  }
  XMoveWindow(display, xid, placement_->first - offsetX - static_cast<int>(frameLeft),
              placement_->second - offsetY - static_cast<int>(frameTop));
  XFlush(display);
#endif
}

std::optional<GdkRectangle> HostWindow::contentOnDesktop() const {
#ifdef GDK_WINDOWING_X11
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(gtkWindow_.get()));
  if (!surface || !GDK_IS_X11_SURFACE(surface) || !gtk_widget_get_mapped(GTK_WIDGET(gtkWindow_.get()))) {
    return std::nullopt;
  }
  Display* display = gdk_x11_display_get_xdisplay(gdk_surface_get_display(surface));
  const ::Window xid = gdk_x11_surface_get_xid(surface);
  ::Window child = 0;
  int x = 0;
  int y = 0;
  if (!XTranslateCoordinates(display, xid, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
    return std::nullopt;
  }
  int width = gtk_widget_get_width(area_);
  int height = gtk_widget_get_height(area_);
  if (width <= 0 || height <= 0) {
    // Mapped but not laid out yet (GTK lays a window out on its next frame, which a program asking at once,
    // as on a key pressed the moment the window came, would not wait for): the content has the window's
    // content size at the bottom of the X window, below whatever the window will put above it.
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, xid, &attributes)) {
      return std::nullopt;
    }
    const int scale = std::max(1, gdk_surface_get_scale_factor(surface));
    const Size size = window_->contentSize();
    width = static_cast<int>(size.width);
    height = static_cast<int>(size.height);
    y += std::max(0, attributes.height - height * scale);
    return GdkRectangle{x, y, width, height};
  }
  // The content lies below whatever the window puts above it (a menu bar, a toolbar band).
  graphene_point_t inWindow{};
  const graphene_point_t origin{0, 0};
  if (gtk_widget_compute_point(area_, GTK_WIDGET(gtkWindow_.get()), &origin, &inWindow)) {
    // A window that GTK decorates itself has its frame around the widget inside the X window.
    double frameX = 0;
    double frameY = 0;
    gtk_native_get_surface_transform(GTK_NATIVE(gtkWindow_.get()), &frameX, &frameY);
    x += static_cast<int>(inWindow.x + frameX);
    y += static_cast<int>(inWindow.y + frameY);
  }
  return GdkRectangle{x, y, width, height};
#else
  return std::nullopt;
#endif
}

void HostWindow::scheduleNativeViewSync() {
  // Widgets may not be added or moved while GTK paints: the change waits for the main loop's next turn.
  if (nativeSyncPending_) {
    return;
  }
  nativeSyncPending_ = true;
  atNextIdle([](HostWindow& host) {
    host.nativeSyncPending_ = false;
    host.syncNativeViews();
  });
}

void HostWindow::atNextIdle(void (*work)(HostWindow& host)) {
  struct Pending {
    std::weak_ptr<HostWindow*> alive;
    void (*work)(HostWindow&);
  };
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      [](gpointer data) {
        const auto* pending = static_cast<Pending*>(data);
        auto alive = pending->alive.lock();
        if (alive && *alive) {
          pending->work(**alive);
        }
        return G_SOURCE_REMOVE;
      },
      new Pending{alive_, work}, [](gpointer data) { delete static_cast<Pending*>(data); });
}

void HostWindow::collectNativeViews(View& view, std::vector<NativePlacement>& found) const {
  if (view.isHidden()) {
    return;
  }
  if (auto* native = dynamic_cast<NativeView*>(&view)) {
    if (auto* widget = static_cast<GtkWidget*>(native->nativeWidget())) {
      const Rect inBase = native->convertRectToView(native->bounds(), nullptr);
      const double height = window_->contentSize().height;
      GdkRectangle rect{static_cast<int>(inBase.origin.x),
                        static_cast<int>(height - inBase.origin.y - inBase.size.height),
                        static_cast<int>(inBase.size.width), static_cast<int>(inBase.size.height)};
      found.push_back({native->sharedFrom<NativeView>(), widget, rect});
    }
  }
  for (const Ref<View>& subview : view.subviews()) {
    collectNativeViews(*subview, found);
  }
}

void HostWindow::syncNativeViews() {
  std::vector<NativePlacement> found;
  if (View* content = window_->contentView()) {
    collectNativeViews(*content, found);
  }
  bool moved = false;
  // Widgets whose views left the tree (or were hidden, or went) leave the overlay.
  std::erase_if(nativeViews_, [&](const NativePlacement& placed) {
    const bool stays = std::any_of(found.begin(), found.end(), [&](const NativePlacement& now) {
      return now.widget == placed.widget && now.view.lock() == placed.view.lock();
    });
    if (!stays) {
      gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), placed.widget);
      g_object_unref(placed.widget);
    }
    return !stays;
  });
  for (const NativePlacement& now : found) {
    auto known = std::find_if(nativeViews_.begin(), nativeViews_.end(),
                              [&](const NativePlacement& placed) { return placed.widget == now.widget; });
    if (known == nativeViews_.end()) {
      g_object_ref(now.widget);
      if (GtkWidget* parent = gtk_widget_get_parent(now.widget)) {
        // Still in another window's overlay: that host lets it go at its next turn.
        if (GTK_IS_OVERLAY(parent)) {
          gtk_overlay_remove_overlay(GTK_OVERLAY(parent), now.widget);
        }
      }
      gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), now.widget);
      nativeViews_.push_back(now);
      moved = true;
    } else if (known->rect.x != now.rect.x || known->rect.y != now.rect.y ||
               known->rect.width != now.rect.width || known->rect.height != now.rect.height) {
      known->rect = now.rect;
      moved = true;
    }
  }
  if (moved) {
    gtk_widget_queue_allocate(overlay_);
  }
  syncGlVideos();
}

gboolean HostWindow::nativeChildPosition(GtkOverlay*,
                                         GtkWidget* widget,
                                         GdkRectangle* allocation,
                                         gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  if (widget == self->patch_) {
    *allocation = self->patchRect_;
    return TRUE;
  }
  for (const NativePlacement& placed : self->nativeViews_) {
    if (placed.widget == widget) {
      *allocation = placed.rect;
      return TRUE;
    }
  }
  for (const auto& video : self->glVideos_) {
    if (video->widget() == widget) {
      *allocation = video->rect;
      return TRUE;
    }
  }
  return FALSE;
}

std::vector<GtkWidget*> HostWindow::nativeWidgets() const {
  std::vector<GtkWidget*> widgets;
  for (const NativePlacement& placed : nativeViews_) {
    widgets.push_back(placed.widget);
  }
  return widgets;
}

void HostWindow::discoverVideoViews(View& view) {
  if (auto* video = dynamic_cast<VideoView*>(&view)) {
    const bool known =
        std::any_of(videoViews_.begin(), videoViews_.end(),
                    [video](const Weak<VideoView>& weak) { return weak.lock().get() == video; });
    if (!known) {
      addVideoView(video->sharedFrom<VideoView>());
    }
  }
  for (const Ref<View>& subview : view.subviews()) {
    discoverVideoViews(*subview);
  }
}

void HostWindow::addVideoView(const Ref<VideoView>& view) {
  videoViews_.push_back(view);
  std::weak_ptr<HostWindow*> alive = alive_;
  view->setFrameHandler([alive](VideoView&) {
    DispatchQueue::main()->async([alive] {
      auto host = alive.lock();
      if (host && *host) {
        (*host)->lastVideoFrameUs_ = g_get_monotonic_time();
        (*host)->redrawAll();
      }
    });
  });
  view->setGlDrawerHandler([alive](VideoView& changed) {
    auto host = alive.lock();
    if (host && *host) {
      (*host)->followGlDrawer(changed);
    }
  });
  if (view->glDrawer()) {
    scheduleNativeViewSync();
  }
  redrawAll();
}

void HostWindow::followGlDrawer(VideoView& view) {
  for (auto it = glVideos_.begin(); it != glVideos_.end(); ++it) {
    if ((*it)->view().lock().get() == &view && (*it)->drawer() != view.glDrawer()) {
      removeGlVideo(it);
      break;
    }
  }
  // The place of a video without GL shows its frames again.
  redrawAll();
  scheduleNativeViewSync();
}

void HostWindow::releaseGlVideo(const VideoGlDrawer* drawer) {
  for (auto it = glVideos_.begin(); it != glVideos_.end(); ++it) {
    if ((*it)->drawer().get() == drawer) {
      removeGlVideo(it);
      return;
    }
  }
}

void HostWindow::removeGlVideo(std::vector<std::unique_ptr<GlVideoArea>>::iterator at) {
  std::unique_ptr<GlVideoArea> video = std::move(*at);
  glVideos_.erase(at);
  video->drawer()->setHostRelease(nullptr);
  // Unparented, the area is unrealised: the drawer is detached with the context current.
  gtk_overlay_remove_overlay(GTK_OVERLAY(overlay_), video->widget());
}

std::optional<GdkRectangle> HostWindow::glVideoPlace(const Ref<VideoView>& view) const {
  if (!view || view->window() != window_.get() || view->isHiddenOrHasHiddenAncestor()) {
    return std::nullopt;
  }
  const double height = window_->contentSize().height;
  const Rect inBase = view->convertRectToView(view->bounds(), nullptr);
  return GdkRectangle{static_cast<int>(inBase.origin.x),
                      static_cast<int>(height - inBase.origin.y - inBase.size.height),
                      static_cast<int>(inBase.size.width), static_cast<int>(inBase.size.height)};
}

void HostWindow::syncGlVideos() {
  bool moved = false;
  for (auto it = glVideos_.begin(); it != glVideos_.end();) {
    auto view = (*it)->view().lock();
    if (!view || view->glDrawer() != (*it)->drawer()) {
      removeGlVideo(it);
      it = glVideos_.begin();
      moved = true;
    } else {
      ++it;
    }
  }
  for (const auto& weak : videoViews_) {
    auto view = weak.lock();
    if (!view || !view->glDrawer()) {
      continue;
    }
    auto known = std::find_if(glVideos_.begin(), glVideos_.end(),
                              [&](const auto& video) { return video->view().lock() == view; });
    if (known == glVideos_.end()) {
      auto video = std::make_unique<GlVideoArea>(view, view->glDrawer());
      const VideoGlDrawer* drawer = video->drawer().get();
      std::weak_ptr<HostWindow*> alive = alive_;
      video->drawer()->setHostRelease([alive, drawer] {
        auto host = alive.lock();
        if (host && *host) {
          (*host)->releaseGlVideo(drawer);
        }
      });
      gtk_overlay_add_overlay(GTK_OVERLAY(overlay_), video->widget());
      // Under the content (the overlay's first child is drawn first): the controls are drawn over it.
      gtk_widget_insert_after(video->widget(), overlay_, nullptr);
      glVideos_.push_back(std::move(video));
      known = std::prev(glVideos_.end());
      moved = true;
    }
    const auto place = glVideoPlace(view);
    const bool shown = place.has_value();
    const GdkRectangle rect = place.value_or(GdkRectangle{});
    GlVideoArea& video = **known;
    if (shown && (rect.x != video.rect.x || rect.y != video.rect.y || rect.width != video.rect.width ||
                  rect.height != video.rect.height)) {
      video.rect = rect;
      moved = true;
    }
    if (gtk_widget_get_visible(video.widget()) != shown) {
      gtk_widget_set_visible(video.widget(), shown);
    }
  }
  if (moved) {
    gtk_widget_queue_allocate(overlay_);
  }
}

namespace {
// Video counts as playing while its frames come at least this often; a change of the views then waits
// for the next frame at most this long.
constexpr gint64 kVideoFlowingUs = 100'000;
constexpr guint kViewsWaitMs = 50;
}  // namespace

// A change of the views redraws the whole area, video included. While frames arrive the change is drawn
// with the next one, so a video frame is painted once rather than again for each change between frames;
// should no frame come in time (paused, ended), the views are drawn on their own.
void HostWindow::viewsNeedDisplay() {
  viewsDirty_ = true;
  // A new page or selection shows in the band too (its view is outside the tree that asked).
  band_->refresh();
  if (g_get_monotonic_time() - lastVideoFrameUs_ > kVideoFlowingUs) {
    redrawMarked();
    return;
  }
  if (!viewsDrawTimer_) {
    viewsDrawTimer_ = g_timeout_add(kViewsWaitMs, &HostWindow::viewsDrawDue, this);
  }
}

gboolean HostWindow::viewsDrawDue(gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  self->viewsDrawTimer_ = 0;
  if (self->viewsDirty_) {
    self->redrawAll();
  }
  return G_SOURCE_REMOVE;
}

void HostWindow::redrawAll() {
  placePatch(GdkRectangle{});
  gtk_widget_queue_draw(area_);
}

// A change that only a few views made (an animation's frame) is repainted by the patch alone, so GTK
// redraws and sends to the display that small part rather than the whole window. The patch stays where it
// is while the changes fall inside it; a change elsewhere repaints the whole content, and the patch moves
// to the new change.
void HostWindow::redrawMarked() {
  const Rect marked = window_->needsDisplayRect();
  if (patchCovers(marked)) {
    gtk_widget_queue_draw(patch_);
    return;
  }
  gtk_widget_queue_draw(area_);
  const Size size = window_->contentSize();
  const Rect part = marked.integral().intersection(Rect({0, 0}, size));
  // The patch paints neither video nor a dragged picture; and a large change is as well drawn whole.
  const bool small = !part.isEmpty() && part.width() * part.height() * 4 <= size.width * size.height;
  if (!small || sessionDrag_ || showsVideo()) {
    placePatch(GdkRectangle{});
    return;
  }
  placePatch(GdkRectangle{static_cast<int>(part.minX()), static_cast<int>(size.height - part.maxY()),
                          static_cast<int>(part.width()), static_cast<int>(part.height())});
  gtk_widget_queue_draw(patch_);
}

bool HostWindow::patchCovers(Rect marked) const {
  if (patchRect_.width <= 0 || patchRect_.height <= 0) {
    return false;
  }
  if (marked.isEmpty()) {
    return true;
  }
  const double height = window_->contentSize().height;
  const Rect patch(patchRect_.x, height - patchRect_.y - patchRect_.height, patchRect_.width, patchRect_.height);
  return patch.containsRect(marked.integral());
}

void HostWindow::placePatch(GdkRectangle rect) {
  if (rect.x == patchRect_.x && rect.y == patchRect_.y && rect.width == patchRect_.width &&
      rect.height == patchRect_.height) {
    return;
  }
  patchRect_ = rect;
  gtk_widget_queue_allocate(overlay_);
}

bool HostWindow::showsVideo() const {
  return std::any_of(videoViews_.begin(), videoViews_.end(), [this](const Weak<VideoView>& weak) {
    auto view = weak.lock();
    return view && view->window() == window_.get() && !view->isHiddenOrHasHiddenAncestor();
  });
}

void HostWindow::paintVideo(cairo_t* cr) {
  std::erase_if(videoViews_, [](const Weak<VideoView>& v) { return v.expired(); });
  if (View* content = window_->contentView()) {
    discoverVideoViews(*content);
  }
  const double height = window_->contentSize().height;
  for (const auto& weak : videoViews_) {
    auto view = weak.lock();
    if (view->window() != window_.get() || view->isHiddenOrHasHiddenAncestor()) {
      continue;
    }
    const Rect inBase = view->convertRectToView(view->bounds(), nullptr);
    if (inBase.size.width <= 0 || inBase.size.height <= 0) {
      continue;
    }
    // Painted under the view's lock, so the frame is neither copied nor replaced meanwhile.
    view->withCurrentFrame([&](const VideoFrame& frame) {
      cairo_surface_t* image = nullptr;
      std::vector<unsigned char> converted;
      if (frame.format == VideoPixelFormat::Bgrx) {
        // Already Cairo's RGB24 words: painted as they are.
        image =
            cairo_image_surface_create_for_data(const_cast<unsigned char*>(frame.pixels.data()),
                                                CAIRO_FORMAT_RGB24, frame.width, frame.height, frame.stride);
      } else {
        // Cairo wants premultiplied BGRA words; the frame is straight R, G, B, A bytes.
        const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, frame.width);
        converted.resize(static_cast<std::size_t>(stride) * frame.height);
        for (int y = 0; y < frame.height; ++y) {
          const std::uint8_t* in = frame.pixels.data() + static_cast<std::size_t>(y) * frame.stride;
          auto* out =
              reinterpret_cast<std::uint32_t*>(converted.data() + static_cast<std::size_t>(y) * stride);
          for (int x = 0; x < frame.width; ++x, in += 4) {
            const std::uint32_t a = in[3];
            out[x] = (a << 24) | ((in[0] * a / 255) << 16) | ((in[1] * a / 255) << 8) | (in[2] * a / 255);
          }
        }
        image = cairo_image_surface_create_for_data(converted.data(), CAIRO_FORMAT_ARGB32, frame.width,
                                                    frame.height, stride);
      }
      cairo_save(cr);
      cairo_rectangle(cr, inBase.origin.x, height - inBase.origin.y - inBase.size.height, inBase.size.width,
                      inBase.size.height);
      cairo_clip(cr);
      cairo_translate(cr, inBase.origin.x, height - inBase.origin.y - inBase.size.height);
      cairo_scale(cr, inBase.size.width / frame.width, inBase.size.height / frame.height);
      cairo_set_source_surface(cr, image, 0, 0);
      cairo_paint(cr);
      cairo_restore(cr);
      cairo_surface_destroy(image);
      // For measurements (bench/): the moment the first video frame reaches the window, then every paint
      // of a video frame with the frame's number, so frames shown and paints per frame can be counted.
      static const bool timing = std::getenv("PLAYER_FRAME_TIMING") != nullptr;
      if (!paintedVideo_) {
        paintedVideo_ = true;
        if (timing) {
          std::fprintf(stderr, "first video frame painted\n");
        }
      }
      if (timing) {
        std::fprintf(stderr, "video frame %llu painted\n", static_cast<unsigned long long>(frame.serial));
      }
    });
  }
}

Point HostWindow::base(double x, double y) const {
  return EventTranslator::basePoint(x, y, window_->contentSize().height);
}

void HostWindow::pointerMoved(double x, double y, GdkModifierType state, double timestamp) {
  if (sessionDragMoved(x, y)) {
    return;
  }
  EventType type = leftDown_    ? EventType::LeftMouseDragged
                   : rightDown_ ? EventType::RightMouseDragged
                   : otherDown_ ? EventType::OtherMouseDragged
                                : EventType::MouseMoved;
  window_->sendEvent(
      Event::mouseEvent(type, base(x, y), EventTranslator::modifierFlags(state), timestamp, 0));
}

void HostWindow::notePointerAlreadyInside() {
  // A pointer that lay where the window appeared brings no crossing event on every display; the window
  // would never learn it is there (and the player's controls would never fade) until it moved.
  if (window_->mouseLocationOutsideOfEventStream()) {
    return;
  }
  GtkNative* native = gtk_widget_get_native(area_);
  GdkSurface* surface = native ? gtk_native_get_surface(native) : nullptr;
  GdkSeat* seat = gdk_display_get_default_seat(gtk_widget_get_display(area_));
  GdkDevice* pointer = seat ? gdk_seat_get_pointer(seat) : nullptr;
  double x = 0;
  double y = 0;
  GdkModifierType state{};
  if (!surface || !pointer) {
    return;
  }
  // On X11 the answer tells whether a child surface lies under the pointer, not whether the pointer is
  // over this one: the position (surface coordinates) is what counts.
  gdk_surface_get_device_position(surface, pointer, &x, &y, &state);
  double sx = 0;
  double sy = 0;
  gtk_native_get_surface_transform(native, &sx, &sy);
  double wx = 0;
  double wy = 0;
  if (!gtk_widget_translate_coordinates(GTK_WIDGET(native), area_, x - sx, y - sy, &wx, &wy) || wx < 0 ||
      wy < 0 || wx >= gtk_widget_get_width(area_) || wy >= gtk_widget_get_height(area_)) {
    return;
  }
  pointerMoved(wx, wy, state, seconds(static_cast<guint32>(g_get_monotonic_time() / 1000)));
}

void HostWindow::popupTookPointer() {
  leftDown_ = false;
  rightDown_ = false;
  otherDown_ = 0;
  clicks_.reset();
  window_->endMousePressTakenElsewhere();
}

void HostWindow::takeKeyboardOnPress() {
  // A press in a window the user is not typing in makes it the one: a window manager does so itself, a
  // desktop without one never moves the keyboard, so the window asks for it (the panel of another window
  // then hears that it is no longer key, as it would under a manager).
  GtkWidget* widget = GTK_WIDGET(gtkWindow_.get());
  if (gtk_widget_get_mapped(widget) && !gtk_window_is_active(gtkWindow_.get()) &&
      window_->canBecomeKeyWindow()) {
    gtk_window_present(gtkWindow_.get());
  }
}

void HostWindow::pointerLeft(double timestamp) {
  clicks_.reset();
  const Point last = window_->mouseLocationOutsideOfEventStream().value_or(Point{});
  window_->sendEvent(Event::mouseEvent(EventType::MouseExited, last, 0, timestamp, 0));
}

void HostWindow::buttonPressed(int gdkButton, double x, double y, GdkModifierType state, double timestamp) {
  takeKeyboardOnPress();
  auto left = isLeftButton(gdkButton);
  if (!left) {
    // The middle button and the extra ones (back, forward) are pal's other mouse button.
    if (gdkButton < GDK_BUTTON_MIDDLE || otherDown_) {
      return;
    }
    otherDown_ = gdkButton;
    window_->sendEvent(Event::mouseEvent(EventType::OtherMouseDown, base(x, y),
                                         EventTranslator::modifierFlags(state), timestamp, 1));
    return;
  }
  gtk_widget_grab_focus(area_);
  const Point at = base(x, y);
  const int count = clicks_.press(gdkButton, at, timestamp);
  pressCount_ = count;
  (*left ? leftDown_ : rightDown_) = true;
  window_->sendEvent(Event::mouseEvent(*left ? EventType::LeftMouseDown : EventType::RightMouseDown, at,
                                       EventTranslator::modifierFlags(state), timestamp, count));
}

void HostWindow::buttonReleased(int gdkButton, double x, double y, GdkModifierType state, double timestamp) {
  auto left = isLeftButton(gdkButton);
  if (!left) {
    if (gdkButton != otherDown_) {
      return;
    }
    otherDown_ = 0;
    window_->sendEvent(Event::mouseEvent(EventType::OtherMouseUp, base(x, y),
                                         EventTranslator::modifierFlags(state), timestamp, 1));
    return;
  }
  if (*left && sessionDragReleased(x, y)) {
    return;
  }
  if (!(*left ? leftDown_ : rightDown_)) {
    return;
  }
  (*left ? leftDown_ : rightDown_) = false;
  // The release of the second press of a double click is a double click's release.
  window_->sendEvent(Event::mouseEvent(*left ? EventType::LeftMouseUp : EventType::RightMouseUp, base(x, y),
                                       EventTranslator::modifierFlags(state), timestamp, pressCount_));
}

void HostWindow::scrolled(GdkScrollDirection direction,
                          double dx,
                          double dy,
                          bool pixelUnit,
                          GdkModifierType state,
                          double timestamp) {
  const auto deltas = EventTranslator::scrollDeltas(direction, dx, dy, pixelUnit);
  const Point at = window_->mouseLocationOutsideOfEventStream().value_or(Point{});
  window_->sendEvent(Event::scrollWheelEvent(at, EventTranslator::modifierFlags(state), timestamp, deltas.x,
                                             deltas.y, deltas.precise));
}

void HostWindow::keyChanged(bool pressed, guint keyval, GdkModifierType state, double timestamp) {
  const Point at = window_->mouseLocationOutsideOfEventStream().value_or(Point{});
  // Keys enter through the application: its monitors and the main menu's key equivalents come first.
  pal::Application::shared()->sendEvent(
      *window_, EventTranslator::keyEvent(pressed ? EventType::KeyDown : EventType::KeyUp, keyval, state,
                                          timestamp, false, at));
}

gboolean HostWindow::handleEvent(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  const double time = seconds(gdk_event_get_time(event));
  self->lastEventTime_ = gdk_event_get_time(event);
  const GdkModifierType state = gdk_event_get_modifier_state(event);
  double x = 0;
  double y = 0;
  if (gdk_event_get_position(event, &x, &y)) {
    if (gdk_event_get_event_type(event) == GDK_BUTTON_PRESS) {
      self->pressDevice_ = gdk_event_get_device(event);
      self->pressSurfaceX_ = x;
      self->pressSurfaceY_ = y;
    }
    // Event positions are on the surface; the drawing area may sit below a title bar inside it.
    GtkNative* native = gtk_widget_get_native(self->area_);
    double sx = 0;
    double sy = 0;
    gtk_native_get_surface_transform(native, &sx, &sy);
    double wx = 0;
    double wy = 0;
    if (gtk_widget_translate_coordinates(GTK_WIDGET(native), self->area_, x - sx, y - sy, &wx, &wy)) {
      x = wx;
      y = wy;
    }
  }
  switch (gdk_event_get_event_type(event)) {
    case GDK_MOTION_NOTIFY:
      self->pointerMoved(x, y, state, time);
      return TRUE;
    case GDK_BUTTON_PRESS:
      self->buttonPressed(static_cast<int>(gdk_button_event_get_button(event)), x, y, state, time);
      return TRUE;
    case GDK_BUTTON_RELEASE:
      self->buttonReleased(static_cast<int>(gdk_button_event_get_button(event)), x, y, state, time);
      return TRUE;
    case GDK_SCROLL: {
      double dx = 0;
      double dy = 0;
      gdk_scroll_event_get_deltas(event, &dx, &dy);
      self->scrolled(gdk_scroll_event_get_direction(event), dx, dy,
                     gdk_scroll_event_get_unit(event) == GDK_SCROLL_UNIT_SURFACE, state, time);
      return TRUE;
    }
    case GDK_KEY_PRESS:
    case GDK_KEY_RELEASE:
      self->keyChanged(gdk_event_get_event_type(event) == GDK_KEY_PRESS, gdk_key_event_get_keyval(event),
                       state, time);
      return TRUE;
    default:
      return FALSE;
  }
}

DraggingDestination* HostWindow::dropDestinationAt(Point at) const {
  View* content = window_->contentView();
  for (View* view = content ? content->hitTest(at) : nullptr; view; view = view->superview()) {
    if (auto* destination = dynamic_cast<DraggingDestination*>(view)) {
      return destination;
    }
  }
  return window_->draggingDestination();
}

DraggingDestination* HostWindow::liveDragDestination() const {
  if (!dragTarget_.destination) {
    return nullptr;
  }
  if (!dragTarget_.owner.expired() || dragTarget_.destination == window_->draggingDestination()) {
    return dragTarget_.destination;
  }
  return nullptr;
}

void HostWindow::exitDragDestination() {
  const Ref<Object> keep = dragTarget_.owner.lock();  // alive through its own call
  if (DraggingDestination* destination = liveDragDestination(); destination && dragInfo_) {
    destination->draggingExited(dragInfo_.get());
  }
  dragTarget_ = {};
}

unsigned HostWindow::dragOperation(double x, double y, bool entering) {
  if (!dragInfo_) {
    return DragOperationNone;
  }
  const Point at = base(x, y);
  dragInfo_->setDraggingLocation(at);
  DraggingDestination* destination = dropDestinationAt(at);
  if (destination != liveDragDestination()) {
    exitDragDestination();
    auto* object = dynamic_cast<Object*>(destination);
    dragTarget_ = {object ? object->weak_from_this() : Weak<Object>(), destination};
    entering = true;
  }
  if (!destination) {
    return DragOperationNone;
  }
  return entering ? destination->draggingEntered(*dragInfo_) : destination->draggingUpdated(*dragInfo_);
}

namespace {

// The paths of the local files of a GdkFileList value.
std::vector<std::string> localPaths(const GValue* value) {
  std::vector<std::string> paths;
  if (!value || !G_VALUE_HOLDS(value, GDK_TYPE_FILE_LIST)) {
    return paths;
  }
  auto* list = static_cast<GdkFileList*>(g_value_get_boxed(value));
  GSList* files = list ? gdk_file_list_get_files(list) : nullptr;
  for (GSList* item = files; item; item = item->next) {
    if (char* path = g_file_get_path(G_FILE(item->data))) {
      paths.emplace_back(path);
      g_free(path);
    }
  }
  g_slist_free(files);
  return paths;
}

GdkDragAction toGdk(unsigned operation) {
  return operation == DragOperationNone ? static_cast<GdkDragAction>(0) : GDK_ACTION_COPY;
}

}  // namespace

unsigned HostWindow::dragEntered(std::vector<std::string> paths, double x, double y) {
  auto pasteboard = Pasteboard::make("drag");
  pasteboard->setFileNames(std::move(paths));
  dragInfo_ = DraggingInfo::make(pasteboard, DragOperationCopy | DragOperationGeneric);
  dragTarget_ = {};
  return dragOperation(x, y, true);
}

unsigned HostWindow::dragMoved(double x, double y) {
  return dragOperation(x, y, false);
}

void HostWindow::dragLeft() {
  exitDragDestination();
}

bool HostWindow::dropped(std::vector<std::string> paths, double x, double y) {
  auto pasteboard = Pasteboard::make("drag");
  pasteboard->setFileNames(std::move(paths));
  auto info = DraggingInfo::make(pasteboard, DragOperationCopy | DragOperationGeneric);
  const Point at = base(x, y);
  info->setDraggingLocation(at);
  DraggingDestination* destination = dropDestinationAt(at);
  dragInfo_.reset();
  dragTarget_ = {};
  return destination && destination->performDragOperation(*info);
}

GdkDragAction HostWindow::dropEnter(GtkDropTarget* target, double x, double y, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  return toGdk(self->dragEntered(localPaths(gtk_drop_target_get_value(target)), x, y));
}

GdkDragAction HostWindow::dropMotion(GtkDropTarget* target, double x, double y, gpointer data) {
  auto* self = static_cast<HostWindow*>(data);
  // The file list may arrive after the drag entered (it is loaded meanwhile).
  if (self->dragInfo_ && self->dragInfo_->draggingPasteboard()->fileNames().empty()) {
    self->dragInfo_->draggingPasteboard()->setFileNames(localPaths(gtk_drop_target_get_value(target)));
  }
  return toGdk(self->dragMoved(x, y));
}

void HostWindow::dropLeave(GtkDropTarget*, gpointer data) {
  static_cast<HostWindow*>(data)->dragLeft();
}

gboolean HostWindow::dropReceived(GtkDropTarget*, const GValue* value, double x, double y, gpointer data) {
  return static_cast<HostWindow*>(data)->dropped(localPaths(value), x, y);
}

bool HostWindow::pinchBegan(double x, double y) {
  pinchEnded(true);
  const Point at = base(x, y);
  View* content = window_->contentView();
  View* hit = content ? content->hitTest(at) : nullptr;
  Ref<MagnificationGestureRecognizer> recognizer =
      MagnificationGestureRecognizer::forPinchAt(hit ? hit : content);
  if (!recognizer || !recognizer->begin(at)) {
    return false;
  }
  pinch_ = std::move(recognizer);
  return true;
}

void HostWindow::pinchChanged(double scale) {
  if (pinch_) {
    pinch_->change(scale - 1.0);
  }
}

void HostWindow::pinchEnded(bool cancelled) {
  if (auto recognizer = std::move(pinch_)) {
    pinch_.reset();
    recognizer->end(cancelled);
  }
}

void HostWindow::zoomBegan(GtkGesture* gesture, GdkEventSequence*, gpointer data) {
  double x = 0;
  double y = 0;
  if (!gtk_gesture_get_bounding_box_center(gesture, &x, &y) ||
      !static_cast<HostWindow*>(data)->pinchBegan(x, y)) {
    gtk_gesture_set_state(gesture, GTK_EVENT_SEQUENCE_DENIED);
  }
}

void HostWindow::zoomScaleChanged(GtkGestureZoom*, double scale, gpointer data) {
  static_cast<HostWindow*>(data)->pinchChanged(scale);
}

void HostWindow::zoomEnded(GtkGesture*, GdkEventSequence*, gpointer data) {
  static_cast<HostWindow*>(data)->pinchEnded(false);
}

void HostWindow::zoomCancelled(GtkGesture*, GdkEventSequence*, gpointer data) {
  static_cast<HostWindow*>(data)->pinchEnded(true);
}

void HostWindow::beginSessionDragFor(const Ref<DraggingSession>& session) {
  const Ref<Object> source = session ? session->source() : nullptr;
  const auto* view = dynamic_cast<const View*>(source.get());
  HostWindow* host = view ? hostFor(view->window()) : nullptr;
  if (!host) {
    if (session) {
      session->end({}, DragOperationNone);
    }
    return;
  }
  host->beginSessionDrag(session);
}

void HostWindow::beginSessionDrag(const Ref<DraggingSession>& session) {
  if (sessionDrag_) {
    sessionDragReleased(dragPointer_.x, dragPointer_.y);
  }
  sessionDrag_ = session;
  dragInfo_ = DraggingInfo::makeForSession(*session);
  dragTarget_ = {};
  const double height = window_->contentSize().height;
  const Point press = session->mouseDownEvent().locationInWindow();
  const Point pointer = window_->mouseLocationOutsideOfEventStream().value_or(press);
  dragPointer_ = {pointer.x, height - pointer.y};
  // The first item's picture, held where it was grabbed.
  dragPicture_.reset();
  const Ref<Object> source = session->source();
  const auto* view = dynamic_cast<const View*>(source.get());
  for (const auto& item : session->draggingItems()) {
    if (item->image() && view) {
      const Rect frame = view->convertRectToView(item->draggingFrame(), nullptr);
      dragPicture_ = item->image();
      dragPictureSize_ = frame.size;
      dragPictureOffset_ = {press.x - frame.minX(), frame.maxY() - press.y};
      break;
    }
  }
  dragOperation(dragPointer_.x, dragPointer_.y, true);
  redrawAll();
}

bool HostWindow::sessionDragMoved(double x, double y) {
  if (!sessionDrag_) {
    return false;
  }
  dragPointer_ = {x, y};
  dragOperation(x, y, false);
  redrawAll();
  return true;
}

bool HostWindow::sessionDragReleased(double x, double y) {
  if (!sessionDrag_) {
    return false;
  }
  const Ref<DraggingSession> session = std::move(sessionDrag_);
  sessionDrag_.reset();
  const unsigned operation = dragOperation(x, y, false);
  bool accepted = false;
  if (DraggingDestination* destination = liveDragDestination();
      destination && operation != DragOperationNone) {
    accepted = destination->performDragOperation(*dragInfo_);
  } else {
    exitDragDestination();
  }
  dragInfo_.reset();
  dragTarget_ = {};
  dragPicture_.reset();
  // The press that began the drag ends with it: the pressed view gets no release, as after any drag.
  leftDown_ = false;
  window_->endMousePressTakenElsewhere();
  session->end(base(x, y), accepted ? operation : DragOperationNone);
  redrawAll();
  return true;
}

void HostWindow::paintSessionDragPicture(cairo_t* cr) {
  if (!sessionDrag_ || !dragPicture_) {
    return;
  }
  const detail::SurfacePtr picture = detail::surfaceFromImage(*dragPicture_);
  if (!picture) {
    return;
  }
  // Drawn over the frame it was dragged from, a little see-through, so what lies under it shows.
  const int width = cairo_image_surface_get_width(picture.get());
  const int height = cairo_image_surface_get_height(picture.get());
  if (width <= 0 || height <= 0) {
    return;
  }
  cairo_save(cr);
  cairo_translate(cr, dragPointer_.x - dragPictureOffset_.x, dragPointer_.y - dragPictureOffset_.y);
  cairo_scale(cr, dragPictureSize_.width / width, dragPictureSize_.height / height);
  cairo_set_source_surface(cr, picture.get(), 0, 0);
  cairo_paint_with_alpha(cr, 0.7);
  cairo_restore(cr);
}

}  // namespace pal::gtk
