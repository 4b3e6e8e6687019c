/*
 * Makes playlist entries for local files and carries them through the keyed archive. A file URL
 * first becomes a media item and then an entry, and a null at either step comes back as null. The
 * title is worked out from the media item's URL on each call, while the thumbnail path is stored
 * state that thumbnailMutex_ guards. registerCodingClasses gives the archive the readers that lead
 * back to initWithCoder.
 */
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <mutex>

#include "CocoaZenbarPlayer/Core/ZNPPlaylist.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/StringUtils.h"

pal::Ref<KVPLocalFilePlaylistItem> KVPLocalFilePlaylistItem::playerItemWithFileURL(
    const std::optional<pal::URL>& url) {
  if (!url) {
    return nullptr;
  }
  // A URL of another scheme gives a null media item, which playerItemWithMediaItem passes on as a
  // null entry.
  return playerItemWithMediaItem(KVPLocalFileMediaItem::mediaItemWithURL(url));
}

pal::Ref<KVPLocalFilePlaylistItem> KVPLocalFilePlaylistItem::playerItemWithMediaItem(
    const pal::Ref<ZNPMediaItem>& mediaItem) {
  return mediaItem ? std::make_shared<KVPLocalFilePlaylistItem>(mediaItem) : nullptr;
}

std::string KVPLocalFilePlaylistItem::title() const {
  auto url = mediaItem() ? mediaItem()->URL() : std::nullopt;
  if (!url) {
    return {};
  }
  // A media file named "Trip.mkv" gives the title "Trip".
  return pal::stringByDeletingPathExtension(url->lastPathComponent());
}

std::optional<std::string> KVPLocalFilePlaylistItem::thumbnailImagePath() const {
  std::lock_guard lock(thumbnailMutex_);
  return thumbnailImagePath_;
}

void KVPLocalFilePlaylistItem::setThumbnailImagePath(const std::optional<std::string>& path) {
  // The mutex is held only inside the change block. Observers told before and after it can
  // therefore call thumbnailImagePath(), which takes the same non-recursive mutex and would
  // deadlock under a wider lock.
  changeValueForKey(KVPThumbnailImagePathKey, [&] {
    std::lock_guard lock(thumbnailMutex_);
    thumbnailImagePath_ = path;
  });
}

namespace {

// Whether the file holds a whole PNG: its signature at the start and the end chunk at the end. A thumbnail
// cut short (a full disk, a crash while an older version wrote it) or overwritten is no thumbnail, so it is
// made again rather than leaving the entry without a picture for good. Two small reads, so a long playlist
// costs little at start-up.
bool holdsWholePng(const std::string& path) {
  static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  static constexpr unsigned char kEnd[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};
  std::ifstream file(path, std::ios::binary);
  unsigned char head[sizeof kSignature] = {};
  unsigned char tail[sizeof kEnd] = {};
  // Short files fail here without a size check: under 8 bytes the first read fails, and from 8 to
  // 11 bytes the seek to 12 bytes before the end fails. A file that cannot be opened fails at the
  // first read.
  if (!file.read(reinterpret_cast<char*>(head), sizeof head) ||
      !file.seekg(-static_cast<std::streamoff>(sizeof tail), std::ios::end) ||
      !file.read(reinterpret_cast<char*>(tail), sizeof tail)) {
    return false;
  }
  return std::equal(std::begin(head), std::end(head), kSignature) &&
         std::equal(std::begin(tail), std::end(tail), kEnd);
}

}  // namespace

bool KVPLocalFilePlaylistItem::isThumbnailImageExisted() const {
  // Works on one copy of the path, so every check looks at the same name even if the setter runs
  // meanwhile. The cheap tests come first, and the file is opened only when they pass.
  auto path = thumbnailImagePath();
  return path && !path->empty() && pal::FileUtils::fileExists(*path) && !pal::FileUtils::isDirectory(*path) &&
         holdsWholePng(*path);
}

pal::Value KVPLocalFilePlaylistItem::valueForKey(std::string_view key) const {
  if (key == KVPThumbnailImagePathKey) {
    auto path = thumbnailImagePath();
    return path ? pal::Value(*path) : pal::Value();
  }
  return ZNPPlayerItem::valueForKey(key);
}

void KVPLocalFilePlaylistItem::encodeWithCoder(pal::KeyedArchiver& coder) const {
  ZNPPlayerItem::encodeWithCoder(coder);
  if (auto path = thumbnailImagePath()) {
    coder.encodeString(*path, KVPThumbnailImagePathKey);
  } else {
    // An unset path is written as an empty value, so the key is present in the archive either way.
    coder.encodeValue(pal::Value(), KVPThumbnailImagePathKey);
  }
}

pal::Ref<KVPLocalFilePlaylistItem> KVPLocalFilePlaylistItem::initWithCoder(pal::KeyedUnarchiver& coder) {
  auto item = decodeWithCoder<KVPLocalFilePlaylistItem>(coder);
  if (item) {
    std::lock_guard lock(item->thumbnailMutex_);
    // Sets the field directly instead of through the setter, so reading an archive announces no
    // change.
    item->thumbnailImagePath_ = coder.decodeString(KVPThumbnailImagePathKey);
  }
  return item;
}

void KVPLocalFilePlaylistItem::registerCodingClasses() {
  static std::once_flag once;
  // Concurrent callers wait here until the first has finished, so none returns with only some of
  // the classes registered.
  std::call_once(once, [] {
    ZNPPlaylist::registerCodingClasses();
    ZNPMediaItem::registerCodingClass("KVPLocalFileMediaItem",
                                      [](pal::KeyedUnarchiver& coder) -> pal::Ref<pal::Object> {
                                        return KVPLocalFileMediaItem::initWithCoder(coder);
                                      });
    ZNPPlayerItem::registerCodingClass("KVPLocalFilePlaylistItem",
                                       [](pal::KeyedUnarchiver& coder) -> pal::Ref<pal::Object> {
                                         return KVPLocalFilePlaylistItem::initWithCoder(coder);
                                       });
  });
}
