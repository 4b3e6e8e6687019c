#pragma once
// KVPLocalFilePlaylistItem: the playlist entry the application makes for a local file. It shows the file's
// name without extension as its title and remembers where its thumbnail image is stored.

#include <mutex>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "KVPPlatform/FileManage/KVPLocalFileMediaItem.h"

inline constexpr char KVPThumbnailImagePathKey[] = "thumbnailImagePath";

class KVPLocalFilePlaylistItem : public ZNPPlayerItem {
 public:
  // Null for no URL or one that is not a file URL.
  static pal::Ref<KVPLocalFilePlaylistItem> playerItemWithFileURL(const std::optional<pal::URL>& url);
  // Null for a null media item.
  static pal::Ref<KVPLocalFilePlaylistItem> playerItemWithMediaItem(const pal::Ref<ZNPMediaItem>& mediaItem);

  explicit KVPLocalFilePlaylistItem(pal::Ref<ZNPMediaItem> mediaItem) : ZNPPlayerItem(std::move(mediaItem)) {}

  // The last path component of the media URL without its extension; empty without a URL.
  std::string title() const override;

  std::optional<std::string> thumbnailImagePath() const;
  // Observers of "thumbnailImagePath" are told before and after.
  void setThumbnailImagePath(const std::optional<std::string>& path);
  // A non-empty path naming a file that holds a whole PNG image (a damaged one is made again).
  bool isThumbnailImageExisted() const;

  std::string className() const override { return "KVPLocalFilePlaylistItem"; }
  pal::Value valueForKey(std::string_view key) const override;

  // The core entry's keys, then "thumbnailImagePath".
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  static pal::Ref<KVPLocalFilePlaylistItem> initWithCoder(pal::KeyedUnarchiver& coder);

  // Registers the local-file entry and media item (and the core's playlist classes) with the keyed
  // archive, once.
  static void registerCodingClasses();

 private:
  mutable std::mutex thumbnailMutex_;
  std::optional<std::string> thumbnailImagePath_;
};
