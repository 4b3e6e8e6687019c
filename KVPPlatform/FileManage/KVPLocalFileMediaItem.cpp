/*
 * Represents a local media file that remembers its location as a bookmark, which here is simply
 * the bytes of the file's absolute path. mediaItemWithURL makes the bookmark, encodeWithCoder
 * stores it, and initWithCoder turns it back into a URL if the file still exists. bookmarkMutex_
 * guards the stored bytes, and readers get a copy.
 */
#include "KVPPlatform/FileManage/KVPLocalFileMediaItem.h"

#include <filesystem>

#include "KVPEngine/LogManager/MZRLog.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/KeyedArchiver.h"

namespace {

constexpr char kMediaAttributesKey[] = "mediaAttributes";
constexpr char kBookmarkKey[] = "bookmark";

}  // namespace

pal::Ref<KVPLocalFileMediaItem> KVPLocalFileMediaItem::mediaItemWithURL(const std::optional<pal::URL>& url) {
  if (!url || url->scheme() != "file") {
    return nullptr;
  }
  auto item = std::make_shared<KVPLocalFileMediaItem>();
  if (!item->initWithURL(url)) {
    return nullptr;
  }
  item->setBookmarkData(bookmarkDataWithFileUrl(url));
  return item;
}

std::optional<pal::Bytes> KVPLocalFileMediaItem::bookmarkData() const {
  std::lock_guard lock(bookmarkMutex_);
  return bookmarkData_;
}

void KVPLocalFileMediaItem::setBookmarkData(std::optional<pal::Bytes> data) {
  std::lock_guard lock(bookmarkMutex_);
  bookmarkData_ = std::move(data);
}

std::optional<pal::Bytes> KVPLocalFileMediaItem::bookmarkDataWithFileUrl(const std::optional<pal::URL>& url) {
  if (!url || url->scheme() != "file") {
    return std::nullopt;
  }
  const std::string path = url->path();
  if (path.empty() || !pal::FileUtils::fileExists(path)) {
    return std::nullopt;
  }
  std::error_code error;
  // The error_code overload reports failure without throwing.
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error) {
    return std::nullopt;
  }
  // Normalising works on the text alone: "/a/b/../c.mp4" becomes "/a/c.mp4", and symbolic links
  // are not resolved.
  const std::string text = absolute.lexically_normal().string();
  return pal::Bytes(text.begin(), text.end());
}

std::optional<pal::URL> KVPLocalFileMediaItem::urlWithBookmarkData(pal::Bytes& data) const {
  const std::string path(data.begin(), data.end());
  // Archived bytes can hold anything, so they must form an absolute path. A zero byte is refused
  // because C file functions would stop reading the path there.
  if (path.empty() || path.front() != '/' || path.find('\0') != std::string::npos ||
      !pal::FileUtils::fileExists(path)) {
    MZR_LOG_WARN("`" + description() +
                 "` URLByResolvingBookmarkData Failed.<error: no file at the bookmarked path>");
    return std::nullopt;
  }
  // A path bookmark never goes stale: the file is either there or not, so the data stays as it is.
  return pal::URL::fileURLWithPath(path, false);
}

void KVPLocalFileMediaItem::encodeWithCoder(pal::KeyedArchiver& coder) const {
  ZNPMediaItem::encodeWithCoder(coder);
  coder.encodeValue(mediaAttributes(), kMediaAttributesKey);
  // A missing bookmark is written as zero bytes, which initWithCoder reads back as none.
  const pal::Bytes bookmark = bookmarkData().value_or(pal::Bytes());
  coder.encodeBytes(bookmark, kBookmarkKey);
}

pal::Ref<KVPLocalFileMediaItem> KVPLocalFileMediaItem::initWithCoder(pal::KeyedUnarchiver& coder) {
  auto item = std::make_shared<KVPLocalFileMediaItem>();
  std::optional<pal::Bytes> bookmark = coder.decodeBytes(kBookmarkKey);
  if (bookmark && bookmark->empty()) {
    bookmark.reset();
  }
  std::optional<pal::URL> resolved;
  if (bookmark) {
    resolved = item->urlWithBookmarkData(*bookmark);
  }
  // The bookmarked path takes precedence. Without a bookmark, or when its file is gone, the item
  // is built from the base fields of the archive.
  const bool made = resolved ? item->initWithURL(resolved) : decodeBaseWithCoder(*item, coder);
  if (!made) {
    return nullptr;
  }
  // Kept even when it did not resolve, so archiving the item again preserves it.
  item->setBookmarkData(bookmark);
  const pal::Value attributes = coder.decodeValue(kMediaAttributesKey);
  // A missing value or one of another type leaves the item without archived attributes but does
  // not fail the decoding.
  if (const pal::Dictionary* dictionary = attributes.asDictionary()) {
    for (const auto& [key, value] : *dictionary) {
      item->setValueForMediaAttributeKey(value, key);
    }
  }
  return item;
}
