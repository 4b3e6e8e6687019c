#pragma once
// How both playlist screens pass a playlist's additions and removals on to their grid: entries added at
// the end are appended, others inserted at the first added index.

#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistViewListViewController.h"
#include "pal/foundation/IndexSet.h"

namespace KVPPlaylistGridUpdates {

// False (and the grid untouched) for no indexes.
bool didAdd(KVPPlaylistViewListViewController& grid,
            const ZNPPlaylist& playlist,
            const pal::IndexSet& indexes);

}  // namespace KVPPlaylistGridUpdates
