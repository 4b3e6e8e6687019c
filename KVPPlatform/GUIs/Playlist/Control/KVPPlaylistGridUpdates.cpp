/*
 * Turns a playlist's added indexes into a single grid call, either an append or an insert.
 */
#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistGridUpdates.h"

namespace KVPPlaylistGridUpdates {

bool didAdd(KVPPlaylistViewListViewController& grid,
            const ZNPPlaylist& playlist,
            const pal::IndexSet& indexes) {
  if (indexes.isEmpty()) {
    return false;
  }
  const std::size_t count = playlist.count();
  // The count already includes the new entries: with 5 entries, added indexes 3 and 4 append two
  // cells, while 1 and 2 insert two cells at 1.
  if (count > 0 && indexes.lastIndex() == count - 1) {
    grid.addItems(indexes.count());
  } else {
    grid.insertCells(indexes.count(), indexes.firstIndex());
  }
  return true;
}

}  // namespace KVPPlaylistGridUpdates
