#pragma once
// KVPLocalSubtitleItem: a subtitle backed by one file on disk, attached to a playlist entry. It keeps a
// bookmark of the file (the same path bookmark as the local media items), and its identifier is the MD5 of
// the bookmark, so a remembered subtitle is found again after a restart.

#include <mutex>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPluginSubtitleItem.h"
#include "pal/foundation/URL.h"
#include "pal/foundation/Value.h"

class KVPLocalSubtitleItem : public ZNPPluginSubtitleItem {
 public:
  // Null for a missing or empty path. The bookmark is made when a file exists at the path; a missing file
  // still gives an item, without a bookmark (its identifier is empty and its access check fails).
  static pal::Ref<KVPLocalSubtitleItem> itemWithFilePath(const std::optional<std::string>& filePath);

  KVPLocalSubtitleItem() = default;  // use the factory or the archive reader

  std::string className() const override { return "KVPLocalSubtitleItem"; }

  // Resolves the bookmark, follows a changed path and checks that the file can be read. Logs the reason of
  // a failure at error level.
  virtual bool accessFilePermission();

  // 32 lower-case hex digits of the MD5 of the bookmark, "" without one; worked out on first use and kept.
  std::string identifier() const override;
  // Only an object of exactly this class with the same non-empty file path.
  bool isEqual(const pal::Ref<pal::Object>& other) const override;

  std::optional<pal::Bytes> bookmarkData() const;
  void setBookmarkData(std::optional<pal::Bytes> data);

  // Whether the path names a file a subtitle can be read from: a regular file (after symbolic links), not
  // a folder, device, FIFO or socket, and not a file of the kernel's pseudo file systems (/proc, /sys),
  // which claim to be regular files. `why` (when given) receives the reason for a refusal.
  static bool isSubtitleFile(const std::string& path, std::string* why = nullptr);

  // Nothing for no URL, a URL of another scheme or a path where no file exists.
  static std::optional<pal::Bytes> bookmarkDataWithFileUrl(const std::optional<pal::URL>& url);
  // The subtitle file (isSubtitleFile) a bookmark names; nothing for a bookmark that names none.
  static std::optional<std::string> resolveBookmarkData(const pal::Bytes& data);
  static std::string md5FromData(const pal::Bytes& data);

  pal::Ref<ZNPSubtitleItem> copy() const override;

  // "filePath" (the base's), then "bookmark" (zero bytes when there is none).
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  static pal::Ref<KVPLocalSubtitleItem> initWithCoder(pal::KeyedUnarchiver& coder);

  // Lets the playlist archive hold this class and KVPDoubleLocalSubtitleItem. Idempotent.
  static void registerCodingClasses();

  static constexpr char kBookmarkKey[] = "bookmark";

 protected:
  pal::Ref<ZNPSubtitleItem> makeEmpty() const override { return std::make_shared<KVPLocalSubtitleItem>(); }
  // The first steps of the access check on one bookmark: the file it names, or nothing (a missing
  // bookmark is logged).
  static std::optional<std::string> resolveForAccess(const std::optional<pal::Bytes>& bookmark);
  // Whether the resolved file may be opened (the counterpart of starting security-scoped access).
  static bool startAccessing(const std::string& resolvedPath);
  // Sets the path (as the base item does) and makes the bookmark of the file there; false for no path.
  bool initLocalFileWithPath(const std::string& filePath);
  // Reads the archived bookmark block into the item (a non-empty block replaces the fresh bookmark).
  static void adoptArchivedBookmark(KVPLocalSubtitleItem& item, pal::KeyedUnarchiver& coder);
  // Clears the cached identifier (a subclass calls it when its own part of the identifier changes).
  void forgetIdentifier();
  virtual std::string makeIdentifier() const;

 private:
  mutable std::mutex mutex_;
  mutable std::optional<std::string> bookmarkIdentifier_;
  std::optional<pal::Bytes> bookmarkData_;
};
