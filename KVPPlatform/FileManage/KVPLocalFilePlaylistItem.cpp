#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"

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
  return pal::stringByDeletingPathExtension(url->lastPathComponent());
}

std::optional<std::string> KVPLocalFilePlaylistItem::thumbnailImagePath() const {
  std::lock_guard lock(thumbnailMutex_);
  return thumbnailImagePath_;
}

void KVPLocalFilePlaylistItem::setThumbnailImagePath(const std::optional<std::string>& path) {
  changeValueForKey(KVPThumbnailImagePathKey, [&] {
    std::lock_guard lock(thumbnailMutex_);
    thumbnailImagePath_ = path;
  });
}

bool KVPLocalFilePlaylistItem::isThumbnailImageExisted() const {
  auto path = thumbnailImagePath();
  return path && !path->empty() && pal::FileUtils::fileExists(*path) && !pal::FileUtils::isDirectory(*path);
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
    coder.encodeValue(pal::Value(), KVPThumbnailImagePathKey);
  }
}

pal::Ref<KVPLocalFilePlaylistItem> KVPLocalFilePlaylistItem::initWithCoder(pal::KeyedUnarchiver& coder) {
  auto item = decodeWithCoder<KVPLocalFilePlaylistItem>(coder);
  if (item) {
    std::lock_guard lock(item->thumbnailMutex_);
    item->thumbnailImagePath_ = coder.decodeString(KVPThumbnailImagePathKey);
  }
  return item;
}

void KVPLocalFilePlaylistItem::registerCodingClasses() {
  static std::once_flag once;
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
