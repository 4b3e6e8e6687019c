#pragma once
// KVPPlaylistLocalFileDraggingHelper: turns media files dropped on the playlist grid into playlist entries
// at the drop position. A drag is acceptable when one of its paths has an extension that the application
// declares among its document types. It registers no view for drags; the grid hands it external drops.

#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "pal/foundation/Object.h"
#include "pal/ui/DraggingInfo.h"

class KVPPlaylistLocalFileDraggingHelper : public pal::Object {
 public:
  static pal::Ref<KVPPlaylistLocalFileDraggingHelper> initWithPlaylist(const pal::Ref<ZNPPlaylist>& playlist);

  pal::Ref<ZNPPlaylist> playlist() const { return playlist_.lock(); }
  void setPlaylist(const pal::Ref<ZNPPlaylist>& playlist) { playlist_ = playlist; }

  // Copy when at least one dragged path is acceptable, else none.
  unsigned draggingUpdated(pal::DraggingInfo& info) const;
  // The paths on the drag's pasteboard under the file-name list type; none when it has no such list.
  static std::optional<std::vector<std::string>> fileNamesWithDraggingInfo(pal::DraggingInfo& info);
  // The paths, in their order, whose lower-cased extension is among the extensions of the main bundle's
  // document types.
  static std::vector<std::string> validFilesIn(const std::vector<std::string>& paths);
  // Inserts the acceptable dragged files at the index (files already in the list are not added again);
  // true when the playlist answered with at least one entry.
  bool performDragOperation(pal::DraggingInfo& info, std::size_t index);

  std::string className() const override { return "KVPPlaylistLocalFileDraggingHelper"; }

 private:
  pal::Weak<ZNPPlaylist> playlist_;
};
