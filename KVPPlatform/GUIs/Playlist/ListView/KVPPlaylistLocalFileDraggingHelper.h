#pragma once
// KVPPlaylistLocalFileDraggingHelper: the file drop helper bound to the playlist: media files dropped on the
// playlist grid become playlist entries at the drop position (all acceptable files, not only the first). It
// registers no view for drags; the grid hands it external drops.

#include <cstddef>

#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "KVPEngine/LocalFileDraggingHelper/MZRLocalFileDraggingHelper.h"

class KVPPlaylistLocalFileDraggingHelper : public MZRLocalFileDraggingHelper {
 public:
  static pal::Ref<KVPPlaylistLocalFileDraggingHelper> initWithPlaylist(const pal::Ref<ZNPPlaylist>& playlist);

  pal::Ref<ZNPPlaylist> playlist() const { return playlist_.lock(); }
  void setPlaylist(const pal::Ref<ZNPPlaylist>& playlist) { playlist_ = playlist; }

  using MZRLocalFileDraggingHelper::performDragOperation;
  // Inserts the acceptable dragged files at the index (files already in the list are not added again);
  // true when the playlist answered with at least one entry.
  bool performDragOperation(pal::DraggingInfo& info, std::size_t index);

  std::string className() const override { return "KVPPlaylistLocalFileDraggingHelper"; }

 private:
  pal::Weak<ZNPPlaylist> playlist_;
};
