#include "pal/gtk/ContextMenuPopup.h"

#include "pal/gtk/HostWindow.h"
#include "pal/ui/Application.h"
#include "pal/ui/View.h"

namespace pal::gtk {

namespace {

ContextMenuPopup::Hooks& installedHooks() {
  static ContextMenuPopup::Hooks hooks;
  return hooks;
}

std::unique_ptr<ContextMenuPopup>& shown() {
  static std::unique_ptr<ContextMenuPopup> popup;
  return popup;
}

}  // namespace

void ContextMenuPopup::install(Hooks hooks) {
  installedHooks() = std::move(hooks);
  Menu::setContextMenuPresenter([](const Ref<Menu>& menu, const Event& event, View* view) {
    Window* window = view ? view->window() : nullptr;
    HostWindow* host = window ? HostWindow::hostFor(window) : nullptr;
    if (!host) {
      return;
    }
    // One menu at a time: a new right click replaces the one shown.
    shown().reset();
    shown() = std::make_unique<ContextMenuPopup>(menu, installedHooks());
    const Point at = event.locationInWindow();
    host->popupTookPointer();
    shown()->popUp(host->drawingArea(), at.x, window->contentSize().height - at.y);
  });
}

void ContextMenuPopup::uninstall() {
  Menu::setContextMenuPresenter(nullptr);
  shown().reset();
  installedHooks() = {};
}

ContextMenuPopup* ContextMenuPopup::current() {
  return shown().get();
}

void ContextMenuPopup::closeCurrent() {
  if (shown()) {
    shown()->close();
  }
}

void ContextMenuPopup::dropFor(GtkWidget* parent) {
  GtkPopover* popover = shown() ? shown()->popover() : nullptr;
  if (popover && gtk_widget_get_parent(GTK_WIDGET(popover)) == parent) {
    shown().reset();
  }
}

ContextMenuPopup::ContextMenuPopup(Ref<Menu> menu, const Hooks& hooks)
    : menu_(std::move(menu)),
      hooks_(hooks),
      bridge_(menu_, hooks.titleFor, hooks.willOpen, hooks.stateFor, true) {}

ContextMenuPopup::~ContextMenuPopup() {
  if (!popover_ && !drawn_) {
    return;
  }
  g_idle_remove_by_data(this);
  const bool wasOpen = !closing_;
  if (drawn_) {
    drawn_.reset();
  } else {
    g_signal_handlers_disconnect_by_data(popover_, this);
    gtk_widget_unparent(GTK_WIDGET(popover_));
    g_object_unref(popover_);
  }
  if (wasOpen && hooks_.didClose) {
    hooks_.didClose(*menu_);
  }
}

void ContextMenuPopup::popUp(GtkWidget* parent, double x, double y) {
  if (hooks_.willOpen) {
    hooks_.willOpen(*menu_);
  }
  menu_->noteWillOpen();
  if (hooks_.drawn.rowViewFor) {
    // The rows as they are now (the menu's delegate and validation run here); a submenu is brought up to
    // date as it opens.
    pal::Application::shared()->updateMenu(*menu_);
    DrawnMenuPopup::Hooks drawnHooks = hooks_.drawn;
    if (!drawnHooks.willOpen) {
      drawnHooks.willOpen = hooks_.willOpen;
    }
    drawn_ = std::make_unique<DrawnMenuPopup>(menu_, std::move(drawnHooks));
    drawn_->setClosedHandler([this] { closed(nullptr, this); });
    drawn_->popUp(parent, GdkRectangle{static_cast<int>(x), static_cast<int>(y), 1, 1}, GTK_POS_BOTTOM);
    return;
  }
  // The rows as they are now (the menu's delegate and validation run here).
  bridge_.synchronize();
  // Submenus open beside their row in popovers of their own, each as tall as its rows: in one sliding
  // popover a submenu longer than the top menu was cut off and scrolled.
  popover_ = GTK_POPOVER(gtk_popover_menu_new_from_model_full(bridge_.menuModel(), GTK_POPOVER_MENU_NESTED));
  g_object_ref_sink(popover_);
  gtk_widget_insert_action_group(GTK_WIDGET(popover_), MenuBarBridge::kActionPrefix, bridge_.actionGroup());
  gtk_widget_set_parent(GTK_WIDGET(popover_), parent);
  gtk_popover_set_has_arrow(popover_, FALSE);
  gtk_widget_set_halign(GTK_WIDGET(popover_), GTK_ALIGN_START);
  gtk_popover_set_position(popover_, GTK_POS_BOTTOM);
  const GdkRectangle tip{static_cast<int>(x), static_cast<int>(y), 1, 1};
  gtk_popover_set_pointing_to(popover_, &tip);
  g_signal_connect(popover_, "closed", G_CALLBACK(&ContextMenuPopup::closed), this);
  gtk_popover_popup(popover_);
}

void ContextMenuPopup::close() {
  if (drawn_ && !closing_) {
    drawn_->close();
  } else if (popover_ && !closing_) {
    gtk_popover_popdown(popover_);
  }
}

void ContextMenuPopup::closed(GtkPopover*, gpointer data) {
  auto* self = static_cast<ContextMenuPopup*>(data);
  if (self->closing_) {
    return;
  }
  self->closing_ = true;
  if (self->hooks_.didClose) {
    self->hooks_.didClose(*self->menu_);
  }
  // A chosen row's action runs after the popover closed; the popover and its actions go afterwards.
  g_idle_add(&ContextMenuPopup::finishClose, self);
}

gboolean ContextMenuPopup::finishClose(gpointer data) {
  auto* self = static_cast<ContextMenuPopup*>(data);
  if (shown().get() == self) {
    shown().reset();
  }
  return G_SOURCE_REMOVE;
}

}  // namespace pal::gtk
