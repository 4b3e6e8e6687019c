#pragma once
// pal::gtk::MenuBarBridge: shows a pal::Menu (the application's main menu) as a GMenu model with one
// GAction per item, for a GtkPopoverMenuBar. synchronize() brings the menus up to date through the
// application (their delegates, then each item's validation) and carries titles, separators, rebuilt
// submenus, key equivalents (shown as accelerators), ticks and enabled states over. Choosing an item
// performs it through the pal item, so it passes the same validation and action dispatch as its key.
// The keys themselves are not registered with GTK: they reach the application through the window's key
// events. Main thread only.

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pal/gtk/GObjectPtr.h"
#include "pal/ui/Menu.h"

namespace pal::gtk {

class MenuBarBridge {
 public:
  // The prefix under which the action group is inserted on the bar ("menu.i12").
  static constexpr const char* kActionPrefix = "menu";

  // What an item is labelled with; by default its title (a menu whose rows are views of the program gives
  // the text those rows show).
  using TitleProvider = std::function<std::string(const MenuItem& item)>;

  // Told that a submenu is about to open, before its rows are brought up to date (a host whose menus have
  // delegates of their own tells them here, so they refresh the submenu's rows first).
  using SubmenuOpening = std::function<void(Menu& submenu)>;

  // Whether an item shows a tick; by default its state (a row view of the program that draws its own tick
  // gives that). A mixed state shows the tick too: a desktop menu row has no dash.
  using StateProvider = std::function<ControlState(const MenuItem& item)>;

  // checkableRows: every row that opens no submenu gets a tick place from the start, so that a tick moving
  // from one row to another while the menu is shown only changes the actions' states (a popup menu whose
  // rows are rebuilt under an open submenu loses that submenu's page).
  explicit MenuBarBridge(Ref<Menu> mainMenu,
                         TitleProvider titleFor = nullptr,
                         SubmenuOpening willOpen = nullptr,
                         StateProvider stateFor = nullptr,
                         bool checkableRows = false);
  ~MenuBarBridge();
  MenuBarBridge(const MenuBarBridge&) = delete;
  MenuBarBridge& operator=(const MenuBarBridge&) = delete;

  GMenuModel* menuModel() const { return G_MENU_MODEL(root_.get()); }
  GActionGroup* actionGroup() const { return G_ACTION_GROUP(actions_.get()); }
  // A new menu bar over the model, with the action group inserted on it; every press on the bar brings
  // the menus up to date before one opens.
  GtkWidget* makeMenuBar();

  void synchronize();

  // The name of the item's action in the group (without the prefix); empty for an item not shown.
  std::string actionNameForItem(const MenuItem& item) const;
  // A key equivalent as the desktop writes an accelerator ("<Control><Shift>o"); empty for none.
  static std::string acceleratorText(const KeyEquivalent& key);

 private:
  struct MenuNode {
    Weak<Menu> menu;
    GObjectPtr<GMenu> model;
    std::string signature;
  };
  struct ItemAction {
    Weak<MenuItem> item;
    GObjectPtr<GSimpleAction> action;
    bool stateful = false;
  };

  GMenu* modelFor(const Ref<Menu>& menu);
  void updateMenus(const Ref<Menu>& menu);
  void synchronizeMenu(const Ref<Menu>& menu, bool topLevel);
  void synchronizeAction(const Ref<MenuItem>& item);
  void submenuOpens(const std::string& actionName);
  std::string signatureOf(const Menu& menu, bool topLevel);
  std::string nameFor(const Ref<MenuItem>& item);
  std::string titleOf(const MenuItem& item) const;
  bool ticked(const MenuItem& item) const;
  static void activated(GSimpleAction* action, GVariant* parameter, gpointer self);
  static void pressed(GtkGestureClick* gesture, int count, double x, double y, gpointer self);

  Ref<Menu> mainMenu_;
  TitleProvider titleFor_;
  SubmenuOpening submenuWillOpen_;
  StateProvider stateFor_;
  bool checkableRows_ = false;
  GObjectPtr<GMenu> root_;
  std::string rootSignature_;
  GObjectPtr<GSimpleActionGroup> actions_;
  std::map<const Menu*, MenuNode> menus_;
  std::map<const MenuItem*, std::string> names_;
  std::map<std::string, ItemAction> itemActions_;
  unsigned nextName_ = 1;
};

}  // namespace pal::gtk
