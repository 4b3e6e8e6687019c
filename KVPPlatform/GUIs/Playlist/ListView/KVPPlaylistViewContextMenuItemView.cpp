/*
 * Copies the title and enabled state once, so later changes to the item need a new row.
 */
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistViewContextMenuItemView.h"

pal::Ref<KVPPlaylistViewContextMenuItemView> KVPPlaylistViewContextMenuItemView::initWithMenuItem(
    const pal::MenuItem& item) {
  auto view = std::make_shared<KVPPlaylistViewContextMenuItemView>(frameForItems());
  view->setTitle(item.title());
  view->setEnable(item.isEnabled());
  return view;
}
