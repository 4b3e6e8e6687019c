#pragma once
// pal::gtk::ContextMenuPopup: the desktop host's context menus. install() makes it pal::Menu's presenter: a
// right-click menu appears over the window at the pointer. When the program gives each row a view of its
// own (Hooks::rowViewFor), the menu is a DrawnMenuPopup of those views. Otherwise it is a GtkPopoverMenu
// built from the pal menu by a MenuBarBridge (so choosing a row performs the pal item through the same
// validation and action dispatch as the menu bar), whose rows the hooks label and tick; every row has a
// tick place, so a tick that moves while the menu is up only changes actions' states. Either way the hooks
// hear the menu open and close. Main thread only.

#include <gtk/gtk.h>

#include <functional>
#include <memory>
#include <string>

#include "pal/gtk/DrawnMenuPopup.h"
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
    // Rows drawn by the program's views (see DrawnMenuPopup): the view of an item, the row about to be
    // highlighted and a row's tool tip. Without rowViewFor the rows are GTK's own.
    DrawnMenuPopup::Hooks drawn;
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
  GtkPopover* popover() const { return drawn_ ? drawn_->popover() : popover_; }
  // The popup of drawn rows, or null when GTK draws the rows.
  DrawnMenuPopup* drawn() const { return drawn_.get(); }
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
  std::unique_ptr<DrawnMenuPopup> drawn_;
  bool closing_ = false;
};

}  // namespace pal::gtk
