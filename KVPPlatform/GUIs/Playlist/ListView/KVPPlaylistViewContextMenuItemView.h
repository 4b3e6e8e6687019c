#pragma once
// KVPPlaylistViewContextMenuItemView: the drawn row of one item of the playlist's context menus, made anew
// for the item each time the menu is validated, with the item's title and enabled state at that moment.

#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItemView.h"
#include "pal/ui/MenuItem.h"

class KVPPlaylistViewContextMenuItemView : public KVPPlayerMenuItemView {
 public:
  static pal::Rect frameForItems() { return {0, 0, 200, 36}; }

  // A 200 x 36 row titled and enabled like the item.
  static pal::Ref<KVPPlaylistViewContextMenuItemView> initWithMenuItem(const pal::MenuItem& item);

  explicit KVPPlaylistViewContextMenuItemView(pal::Rect frame) : KVPPlayerMenuItemView(frame) {}
  std::string className() const override { return "KVPPlaylistViewContextMenuItemView"; }
};
