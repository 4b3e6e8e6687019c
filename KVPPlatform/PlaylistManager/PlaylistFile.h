#pragma once
// Opening files into a playlist as local-file entries without duplicating a file already present, and the
// media information and thumbnail of each entry.
//
// Media-information and thumbnail completions run on the player core's decoder queue: the media item's
// attributes, the thumbnail file and the entry's thumbnail path change there (entries lock their own
// state); whoever shows them hops to the main queue. Completions hold the playlist weakly.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "pal/foundation/URL.h"
#include "pal/ui/Geometry.h"

namespace PlaylistFile {

using ItemList = std::vector<pal::Ref<ZNPPlayerItem>>;

// The entry of the file, or null for no URL or a URL that makes no entry.
pal::Ref<ZNPPlayerItem> addFile(ZNPPlaylist& playlist, const std::optional<pal::URL>& url);
// insertFiles at the end.
ItemList addFiles(ZNPPlaylist& playlist, const std::vector<pal::URL>& urls);
// One entry per accepted URL, in input order: the entry already present for a file whose standardised path
// matches, or a new entry. New entries go in as one run at the index and the delegates hear of them once.
// Only entries present before the call are compared, so one file twice in one call is added twice. URLs
// that are not file URLs, and folders, are refused with a log line and have no entry in the result; an
// index beyond the end refuses the whole call.
ItemList insertFiles(ZNPPlaylist& playlist, const std::vector<pal::URL>& urls, std::size_t index);

// Media information and thumbnails for every entry, for some, or for one (each returns at once).
void loadMediaInfos(ZNPPlaylist& playlist);
void loadMediaInfosForItems(ZNPPlaylist& playlist, const ItemList& items);
void loadMediaInfosForItem(ZNPPlaylist& playlist, const pal::Ref<ZNPPlayerItem>& item);

// Writes the image (a pal::Image) as the entry's thumbnail file and sets the entry's thumbnail path; false
// for other entry classes, other objects and failed writes (the path is then not set).
bool setThumbnail(ZNPPlaylist& playlist,
                  const pal::Ref<pal::Object>& image,
                  const pal::Ref<ZNPPlayerItem>& item);

// 400 wide and high by the first video stream's aspect; zero (the engine's own size) without a video
// stream or without a usable width and height.
pal::Size thumbnailTargetSize(const ZNPMediaItem& mediaItem);

// The position a thumbnail is taken at: half the duration, in whole milliseconds.
inline std::int64_t thumbnailTime(std::int64_t duration) {
  return duration / 2;
}

}  // namespace PlaylistFile
