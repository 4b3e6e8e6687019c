#pragma once
// KVPLocalFileMediaItem: the media item of a file on the local disk. Beside the file URL it keeps a
// bookmark of the file, so that a later run finds the file again. Linux has no security-scoped bookmarks:
// a bookmark here is the file's absolute path (UTF-8 bytes), and resolving it means checking that a file
// is still there; no access scope is opened or needed.

#include <mutex>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "pal/foundation/URL.h"
#include "pal/foundation/Value.h"

class KVPLocalFileMediaItem : public ZNPMediaItem {
 public:
  // Null unless the URL's scheme is exactly "file". The bookmark is made when the file exists.
  static pal::Ref<KVPLocalFileMediaItem> mediaItemWithURL(const std::optional<pal::URL>& url);

  KVPLocalFileMediaItem() = default;  // use the factory or the archive reader

  std::optional<pal::Bytes> bookmarkData() const;
  void setBookmarkData(std::optional<pal::Bytes> data);

  // Nothing for no URL, or when nothing exists at its path.
  static std::optional<pal::Bytes> bookmarkDataWithFileUrl(const std::optional<pal::URL>& url);
  // The file URL the bookmark names, or nothing (with a warning) when it names no existing file. May
  // rewrite the data when the bookmark had to be renewed; a renewal that fails leaves the data as it was.
  std::optional<pal::URL> urlWithBookmarkData(pal::Bytes& data) const;

  std::string className() const override { return "KVPLocalFileMediaItem"; }

  // "mediaURL" (the core's), then "mediaAttributes" and "bookmark" (zero bytes when there is none).
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  // A non-empty bookmark is resolved first; without a file behind it the stored URL is used. The stored
  // media attributes are then set one by one, so their observers are told.
  static pal::Ref<KVPLocalFileMediaItem> initWithCoder(pal::KeyedUnarchiver& coder);

 private:
  mutable std::mutex bookmarkMutex_;
  std::optional<pal::Bytes> bookmarkData_;
};
