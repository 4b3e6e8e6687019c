#pragma once
// ZNPPlaylistDelegate: what a playlist tells the objects that follow it after entries were added, removed
// or moved. Every operation is optional; the defaults do nothing.

#include <cstdint>
#include <vector>

#include "pal/foundation/IndexSet.h"
#include "pal/foundation/Object.h"

class ZNPPlaylist;
class ZNPPlayerItem;

class ZNPPlaylistDelegate {
 public:
  virtual ~ZNPPlaylistDelegate() = default;
  virtual void didAdd(ZNPPlaylist& playlist,
                      const std::vector<pal::Ref<ZNPPlayerItem>>& items,
                      const pal::IndexSet& indexes);
  virtual void didRemove(ZNPPlaylist& playlist,
                         const std::vector<pal::Ref<ZNPPlayerItem>>& items,
                         const pal::IndexSet& indexes);
  // The moved indexes as they were before the move, and the target index the caller gave.
  virtual void didMove(ZNPPlaylist& playlist, const pal::IndexSet& indexes, std::int64_t toIndex);
};
