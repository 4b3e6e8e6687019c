#pragma once
// pal::gtk::ContextMenuPopup: the desktop host's context menus. install() makes it pal::Menu's presenter: a
// right-click menu appears as a GtkPopoverMenu over the window at the pointer, built from the pal menu
// by a MenuBarBridge (so choosing a row performs the pal item through the same validation and action
// dispatch as the menu bar). The program's hooks label and tick the rows and hear the menu open and
// close. Every row has a tick place, so a tick that moves while the menu is up only changes actions' states.
// Main thread only.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "pal/gtk/MenuBarBridge.h"
#include "pal/ui/Menu.h"

namespace pal::gtk {

class ContextMenuPopup {
 public:
  struct Hooks {
    MenuBarBridge::TitleProvider titleFor;     // the row's text (by default the item's title)
    std::function<void(Menu& menu)> willOpen;  // before the menu, or one of its submenus, is shown
    std::function<void(Menu& menu)> didClose;  // once it is gone, chosen or dismissed
    MenuBarBridge::StateProvider stateFor;     // whether the row shows a tick (by default the item's state)
  };

  // Makes context menus show through this host (replacing what was installed); uninstall() ends it and
  // closes a menu that is shown.
  static void install(Hooks hooks);
  static void uninstall();
  // The menu shown now, or null.
  static ContextMenuPopup* current();
  // Closes the menu shown now, if any (the program's cancel of menu tracking).
  static void closeCurrent();
  // Lets the menu shown over the widget go now (its window is going away).
  static void dropFor(GtkWidget* parent);

  ContextMenuPopup(Ref<Menu> menu, const Hooks& hooks);
  ~ContextMenuPopup();
  ContextMenuPopup(const ContextMenuPopup&) = delete;
  ContextMenuPopup& operator=(const ContextMenuPopup&) = delete;

  const Ref<Menu>& menu() const { return menu_; }
  GtkPopover* popover() const { return popover_; }
  MenuBarBridge& bridge() { return bridge_; }
  // Pops up over the widget with its tip at x, y (widget coordinates, top-left origin).
  void popUp(GtkWidget* parent, double x, double y);
  void close();

 private:
  static void closed(GtkPopover* popover, gpointer self);
  static gboolean finishClose(gpointer self);

  Ref<Menu> menu_;
  Hooks hooks_;
  MenuBarBridge bridge_;
  GtkPopover* popover_ = nullptr;
  bool closing_ = false;
};

}  // namespace pal::gtk
