#pragma once
// Menu and menu-item additions the player's context menu needs beyond the plain menu model: a custom row
// view per item (and the way back from the view to its item), the alternate flag and a delegate per menu.
// The values are attached to the menu objects, so any host that shows menus can read them here.

#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuDelegate.h"
#include "pal/ui/Menu.h"
#include "pal/ui/MenuItem.h"
#include "pal/ui/View.h"

namespace KVPMenuAdditions {

// The row view shown in place of the item's title (held by the item); null removes it. The view learns
// its item (weakly), which enclosingMenuItem answers. A view leaving an item forgets it.
void setView(const pal::Ref<pal::MenuItem>& item, const pal::Ref<pal::View>& view);
pal::Ref<pal::View> view(const pal::MenuItem& item);
// The item whose row the view (or one of its superviews) is, or null.
pal::Ref<pal::MenuItem> enclosingMenuItem(const pal::View& view);

// The platform's alternate flag of an item; off when never set.
void setAlternate(const pal::Ref<pal::MenuItem>& item, bool alternate);
bool isAlternate(const pal::MenuItem& item);

// The menu's delegate, held weakly; it must be a KVPMenuDelegate to be answered.
void setDelegate(const pal::Ref<pal::Menu>& menu, const pal::Ref<pal::Object>& delegate);
pal::Ref<KVPMenuDelegate> delegate(const pal::Menu& menu);

}  // namespace KVPMenuAdditions
