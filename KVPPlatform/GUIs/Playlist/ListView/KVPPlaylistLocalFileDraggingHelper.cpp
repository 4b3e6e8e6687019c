/*
 * Turns the acceptable dragged paths into file URLs and has PlaylistFile insert them at the drop
 * index, with false as the answer when there is nothing to insert or no playlist.
 */
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistLocalFileDraggingHelper.h"

#include "KVPPlatform/PlaylistManager/PlaylistFile.h"
#include "pal/foundation/URL.h"

pal::Ref<KVPPlaylistLocalFileDraggingHelper> KVPPlaylistLocalFileDraggingHelper::initWithPlaylist(
    const pal::Ref<ZNPPlaylist>& playlist) {
  auto helper = std::make_shared<KVPPlaylistLocalFileDraggingHelper>();
  helper->setPlaylist(playlist);
  return helper;
}

bool KVPPlaylistLocalFileDraggingHelper::performDragOperation(pal::DraggingInfo& info, std::size_t index) {
  const auto paths = fileNamesWithDraggingInfo(info);
  if (!paths) {
    return false;
  }
  std::vector<pal::URL> urls;
  for (const std::string& path : validFilesIn(*paths)) {
    urls.push_back(pal::URL::fileURLWithPath(path));
  }
  // The playlist is held weakly, so the lock here keeps it alive during the insertion.
  auto target = playlist();
  if (urls.empty() || !target) {
    return false;
  }
  return !PlaylistFile::insertFiles(*target, urls, index).empty();
}
