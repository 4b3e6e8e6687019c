#pragma once
// KVPMainMenuLayout: the application's main menu bar, built in code: every menu and item with its
// identifier, static title, action name and key equivalent, the separators that give the five menus
// that change with the player their fixed item counts (22, 12, 6, 2, 3), and the menu delegate of those
// menus and of the rebuilt audio-track, subtitle and recent-document lists.
//
// Control stands for the platform's Command key. Keys without Control or Option (space, the arrows, the
// brackets) act only in the main window, whose player scene handles no key but Return itself.

#include "pal/foundation/Object.h"
#include "pal/ui/Menu.h"

namespace KVPMainMenuLayout {

// A new main menu whose changing menus have `delegate` (held weakly) as their delegate.
pal::Ref<pal::Menu> mainMenu(const pal::Ref<pal::Object>& delegate);

// The item or menu-holding item with the identifier anywhere below the menu; null when there is none.
pal::Ref<pal::MenuItem> findItem(const pal::Menu& menu, std::string_view identifier);
// The menu with the identifier anywhere below the menu (the menu itself included); null when none.
pal::Ref<pal::Menu> findMenu(const pal::Ref<pal::Menu>& menu, std::string_view identifier);

}  // namespace KVPMainMenuLayout
