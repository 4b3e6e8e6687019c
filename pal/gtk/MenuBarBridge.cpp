/*
 * Mirrors a menu tree into GMenu models whose rows name GActions, and routes what GTK reports back
 * to the menu items. A full pass updates the menus through the application, refreshes the actions,
 * rebuilds the models whose rows changed and then drops the bookkeeping of what has left. When a
 * submenu opens, the update and model steps run for that branch alone, without the cleanup. The
 * maps that tie the two sides together are keyed by address or action name and hold items and
 * menus weakly, so an entry is checked before it is reused.
 */
#include "pal/gtk/MenuBarBridge.h"

#include <set>

#include "pal/ui/Application.h"
#include "pal/ui/Event.h"

namespace pal::gtk {

namespace {

// GTK reads "_" in a label as the mark of a mnemonic; a title shows its own underscores.
std::string labelFor(const std::string& title) {
  std::string label;
  for (char c : title) {
    label += c;
    // A doubled underscore is drawn as one and makes no mnemonic: "a_b" becomes "a__b".
    if (c == '_') {
      label += '_';
    }
  }
  return label;
}

}  // namespace

MenuBarBridge::MenuBarBridge(Ref<Menu> mainMenu,
                             TitleProvider titleFor,
                             SubmenuOpening willOpen,
                             StateProvider stateFor,
                             bool checkableRows)
    : mainMenu_(std::move(mainMenu)),
      titleFor_(std::move(titleFor)),
      submenuWillOpen_(std::move(willOpen)),
      stateFor_(std::move(stateFor)),
      checkableRows_(checkableRows),
      root_(GObjectPtr<GMenu>::adopt(g_menu_new())),
      actions_(GObjectPtr<GSimpleActionGroup>::adopt(g_simple_action_group_new())) {
  synchronize();
}

MenuBarBridge::~MenuBarBridge() {
  // The actions outlive the bridge in GTK's hands: they must no longer call it.
  for (auto& [name, entry] : itemActions_) {
    g_signal_handlers_disconnect_by_data(entry.action.get(), this);
  }
}

std::string MenuBarBridge::acceleratorText(const KeyEquivalent& key) {
  if (key.isEmpty()) {
    return {};
  }
  std::string text;
  // Control and Command share one mark, so Command+Shift+o gives "<Control><Shift>o", and a key
  // with both still gets a single <Control>.
  if (key.modifierMask & (EventModifierFlagControl | EventModifierFlagCommand)) {
    text += "<Control>";
  }
  if (key.modifierMask & EventModifierFlagShift) {
    text += "<Shift>";
  }
  if (key.modifierMask & EventModifierFlagOption) {
    text += "<Alt>";
  }
  return text + key.keyName;
}

GtkWidget* MenuBarBridge::makeMenuBar() {
  GtkWidget* bar = gtk_popover_menu_bar_new_from_model(menuModel());
  gtk_widget_insert_action_group(bar, kActionPrefix, actionGroup());
  GtkGesture* press = gtk_gesture_click_new();
  // In the capture phase the press gets here before the bar's own children, one of which could
  // otherwise have opened its menu already.
  gtk_event_controller_set_propagation_phase(GTK_EVENT_CONTROLLER(press), GTK_PHASE_CAPTURE);
  g_signal_connect(press, "pressed", G_CALLBACK(&MenuBarBridge::pressed), this);
  gtk_widget_add_controller(bar, GTK_EVENT_CONTROLLER(press));
  return bar;
}

void MenuBarBridge::pressed(GtkGestureClick*, int, double, double, gpointer self) {
  static_cast<MenuBarBridge*>(self)->synchronize();
}

void MenuBarBridge::synchronize() {
  if (!mainMenu_) {
    return;
  }
  updateMenus(mainMenu_);
  synchronizeMenu(mainMenu_, true);
  // Actions of items that left the menus go, and so do the models of menus that are gone.
  std::set<std::string> shown;
  std::vector<Ref<Menu>> stack{mainMenu_};
  while (!stack.empty()) {
    Ref<Menu> menu = stack.back();
    stack.pop_back();
    // Hidden items count as shown here, so their actions and names survive until they are visible
    // again.
    for (const auto& item : menu->items()) {
      if (!item->isSeparatorItem()) {
        shown.insert(actionNameForItem(*item));
      }
      if (item->submenu()) {
        stack.push_back(item->submenu());
      }
    }
  }
  for (auto it = itemActions_.begin(); it != itemActions_.end();) {
    if (!shown.contains(it->first)) {
      g_signal_handlers_disconnect_by_data(it->second.action.get(), this);
      g_action_map_remove_action(G_ACTION_MAP(actions_.get()), it->first.c_str());
      it = itemActions_.erase(it);
    } else {
      ++it;
    }
  }
  // Runs after the actions are pruned, since a name stays only while its action exists.
  std::erase_if(names_, [this](const auto& entry) { return !itemActions_.contains(entry.second); });
  std::erase_if(menus_, [](const auto& entry) { return entry.second.menu.expired(); });
}

// Updates a menu before its submenus, so that submenus which that update adds are visited too.
void MenuBarBridge::updateMenus(const Ref<Menu>& menu) {
  pal::Application::shared()->updateMenu(*menu);
  // A copy: an update of a submenu may rebuild it, not this list.
  const std::vector<Ref<MenuItem>> items = menu->items();
  for (const auto& item : items) {
    if (item->submenu()) {
      updateMenus(item->submenu());
    }
  }
}

// Gives a menu's model, creating it on first use. The key is a bare address, which a new menu may
// take over from a destroyed one; the weak reference tells the two apart, and the replacement
// node's empty signature makes synchronizeMenu fill its model. The bridge keeps ownership of the
// result.
GMenu* MenuBarBridge::modelFor(const Ref<Menu>& menu) {
  if (menu == mainMenu_) {
    return root_.get();
  }
  auto it = menus_.find(menu.get());
  if (it == menus_.end() || it->second.menu.lock() != menu) {
    MenuNode node{menu, GObjectPtr<GMenu>::adopt(g_menu_new()), {}};
    it = menus_.insert_or_assign(menu.get(), std::move(node)).first;
  }
  return it->second.model.get();
}

// Keeps an item's action name the same across passes, so rows already in a model still point at
// its action. A stored name is reused only if its action belongs to this very item, since a new
// item can sit at a dead one's address. Otherwise the counter gives the next name, "i7" after
// "i6".
std::string MenuBarBridge::nameFor(const Ref<MenuItem>& item) {
  auto it = names_.find(item.get());
  if (it != names_.end()) {
    auto action = itemActions_.find(it->second);
    if (action != itemActions_.end() && action->second.item.lock() == item) {
      return it->second;
    }
  }
  std::string name = "i" + std::to_string(nextName_++);
  names_[item.get()] = name;
  return name;
}

std::string MenuBarBridge::titleOf(const MenuItem& item) const {
  return titleFor_ ? titleFor_(item) : item.title();
}

bool MenuBarBridge::ticked(const MenuItem& item) const {
  return (stateFor_ ? stateFor_(item) : item.state()) != ControlState::Off;
}

std::string MenuBarBridge::actionNameForItem(const MenuItem& item) const {
  auto it = names_.find(&item);
  return it == names_.end() ? std::string() : it->second;
}

// Sums up what a model's rows are built from, so that synchronizeMenu can tell whether to rebuild
// them. An item titled Open with action i3 and Control+o adds "Open", "i3" and "<Control>o", each
// followed by \x1f, then "|". Enabled states are left out because GTK takes them from the actions.
// The opening word makes even an empty menu differ from a new node's empty signature.
std::string MenuBarBridge::signatureOf(const Menu& menu, bool topLevel) {
  std::string signature = topLevel ? "bar|" : "menu|";
  for (const auto& item : menu.items()) {
    if (item->isSeparatorItem()) {
      signature += "-|";
      continue;
    }
    if (item->isHidden()) {
      continue;
    }
    // Without checkable rows a tick swaps the action for one of the other kind, so it counts as a
    // change of the row; with them only the action's state changes.
    signature +=
        titleOf(*item) + "\x1f" + actionNameForItem(*item) + "\x1f" + acceleratorText(item->keyEquivalent()) +
        "\x1f" + (!checkableRows_ && ticked(*item) ? "t" : "") +
        (item->submenu() ? "s" + std::to_string(reinterpret_cast<std::uintptr_t>(item->submenu().get()))
                         : "") +
        "|";
  }
  return signature;
}

void MenuBarBridge::synchronizeAction(const Ref<MenuItem>& item) {
  const std::string name = nameFor(item);
  // A tick needs a boolean state; a submenu's action only tracks whether it is open.
  const bool tick = ticked(*item);
  const bool stateful = item->hasSubmenu() || checkableRows_ || tick;
  auto it = itemActions_.find(name);
  // Whether an action has a state is settled when it is created, so gaining or losing one takes a
  // new action under the same name.
  if (it == itemActions_.end() || it->second.stateful != stateful) {
    if (it != itemActions_.end()) {
      g_signal_handlers_disconnect_by_data(it->second.action.get(), this);
      g_action_map_remove_action(G_ACTION_MAP(actions_.get()), name.c_str());
    }
    GSimpleAction* action =
        stateful ? g_simple_action_new_stateful(name.c_str(), nullptr, g_variant_new_boolean(FALSE))
                 : g_simple_action_new(name.c_str(), nullptr);
    if (item->hasSubmenu()) {
      g_signal_connect(action, "change-state",
                       G_CALLBACK(+[](GSimpleAction* a, GVariant* value, gpointer self) {
                         // A change-state handler replaces GLib's default one, so the state must
                         // be stored here or it would not change. GTK asks for true when the
                         // submenu opens and false when it closes.
                         g_simple_action_set_state(a, value);
                         if (g_variant_get_boolean(value)) {
                           static_cast<MenuBarBridge*>(self)->submenuOpens(g_action_get_name(G_ACTION(a)));
                         }
                       }),
                       this);
    } else {
      // With this handler connected GLib does not toggle a boolean state by itself; the tick
      // follows the item when synchronizeAction writes it.
      g_signal_connect(action, "activate", G_CALLBACK(&MenuBarBridge::activated), this);
    }
    g_action_map_add_action(G_ACTION_MAP(actions_.get()), G_ACTION(action));
    it = itemActions_
             .insert_or_assign(name, ItemAction{item, GObjectPtr<GSimpleAction>::adopt(action), stateful})
             .first;
  }
  it->second.item = item;
  GSimpleAction* action = it->second.action.get();
  g_simple_action_set_enabled(action, item->isEnabled());
  // A submenu's state says whether it is open, so no tick is written over it.
  if (stateful && !item->hasSubmenu()) {
    g_simple_action_set_state(action, g_variant_new_boolean(tick));
  }
}

void MenuBarBridge::submenuOpens(const std::string& actionName) {
  auto entry = itemActions_.find(actionName);
  // The strong references taken here and below keep the item and its submenu alive while the
  // callbacks change the menus.
  const Ref<MenuItem> holder = entry == itemActions_.end() ? nullptr : entry->second.item.lock();
  if (!holder || !holder->submenu()) {
    return;
  }
  const Ref<Menu> submenu = holder->submenu();
  // Its own delegate first (it may retitle, tick or rebuild the rows), then the menu's update and
  // validation; the model shown takes what they left.
  if (submenuWillOpen_) {
    submenuWillOpen_(*submenu);
  }
  updateMenus(submenu);
  synchronizeMenu(submenu, false);
  submenu->noteWillOpen();
}

void MenuBarBridge::activated(GSimpleAction* action, GVariant*, gpointer self) {
  auto* bridge = static_cast<MenuBarBridge*>(self);
  auto it = bridge->itemActions_.find(g_action_get_name(G_ACTION(action)));
  if (it == bridge->itemActions_.end()) {
    return;
  }
  // Held strongly, the item outlives its map entry should validation or the action rebuild the
  // menus.
  const Ref<MenuItem> item = it->second.item.lock();
  if (!item) {
    return;
  }
  // Validated again (the player may have changed since the menu opened), without rebuilding its menu,
  // which would take the chosen row out of a rebuilt list.
  pal::Application::shared()->validateItem(*item);
  item->performAction();
}

// Works from the innermost submenus outwards. The actions come before the signature because it
// contains their names, and an equal signature leaves the model untouched, so GTK keeps the rows
// it is showing.
void MenuBarBridge::synchronizeMenu(const Ref<Menu>& menu, bool topLevel) {
  GMenu* model = modelFor(menu);
  const std::vector<Ref<MenuItem>> items = menu->items();
  for (const auto& item : items) {
    if (item->submenu()) {
      synchronizeMenu(item->submenu(), false);
    }
    if (!item->isSeparatorItem()) {
      synchronizeAction(item);
    }
  }
  const std::string signature = signatureOf(*menu, topLevel);
  std::string& kept = topLevel ? rootSignature_ : menus_[menu.get()].signature;
  if (signature == kept) {
    return;
  }
  kept = signature;
  g_menu_remove_all(model);
  auto entryFor = [this](const Ref<MenuItem>& item) {
    const std::string detailed = std::string(kActionPrefix) + "." + actionNameForItem(*item);
    GMenuItem* entry = nullptr;
    if (item->submenu()) {
      entry =
          g_menu_item_new_submenu(labelFor(titleOf(*item)).c_str(), G_MENU_MODEL(modelFor(item->submenu())));
      g_menu_item_set_attribute(entry, "submenu-action", "s", detailed.c_str());
    } else {
      entry = g_menu_item_new(labelFor(titleOf(*item)).c_str(), detailed.c_str());
      const std::string accel = acceleratorText(item->keyEquivalent());
      if (!accel.empty()) {
        g_menu_item_set_attribute(entry, "accel", "s", accel.c_str());
      }
    }
    return entry;
  };
  if (topLevel) {
    for (const auto& item : items) {
      if (item->isSeparatorItem() || item->isHidden()) {
        continue;
      }
      GMenuItem* entry = entryFor(item);
      g_menu_append_item(model, entry);
      g_object_unref(entry);
    }
    return;
  }
  // Separators divide the menu into sections.
  GMenu* section = g_menu_new();
  auto closeSection = [&] {
    // Empty sections are left out, so leading, trailing or doubled separators add nothing: A,
    // separator, separator, B gives the sections [A] and [B].
    if (g_menu_model_get_n_items(G_MENU_MODEL(section)) > 0) {
      g_menu_append_section(model, nullptr, G_MENU_MODEL(section));
    }
    g_object_unref(section);
    section = g_menu_new();
  };
  for (const auto& item : items) {
    if (item->isSeparatorItem()) {
      closeSection();
      continue;
    }
    if (item->isHidden()) {
      continue;
    }
    GMenuItem* entry = entryFor(item);
    g_menu_append_item(section, entry);
    g_object_unref(entry);
  }
  closeSection();
  // closeSection leaves a new empty section behind each time; this releases the last one.
  g_object_unref(section);
}

}  // namespace pal::gtk
