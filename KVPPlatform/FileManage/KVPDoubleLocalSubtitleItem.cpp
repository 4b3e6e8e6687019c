/*
 * Adds a second file, with its own path and bookmark, to the one-file subtitle item. The factory
 * and the archive reader fill both halves, and accessFilePermission must succeed on both before
 * the pair can be used. The inherited part handles the idx file first in the access check, the
 * identifier, copying and archiving, and this class then does the sub file. subMutex_ guards the
 * sub path and bookmark, which are handed out as copies.
 */
#include "KVPPlatform/FileManage/KVPDoubleLocalSubtitleItem.h"

#include <typeinfo>

#include "KVPEngine/LogManager/MZRLog.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/StringUtils.h"

pal::Ref<KVPDoubleLocalSubtitleItem> KVPDoubleLocalSubtitleItem::itemWithIDXFilePath(
    const std::optional<std::string>& idxFilePath,
    const std::optional<std::string>& subFilePath) {
  if (!subFilePath || subFilePath->empty()) {
    return nullptr;
  }
  const pal::URL subURL = pal::URL::fileURLWithPath(*subFilePath, false);
  if (subURL.scheme() != "file" || !idxFilePath) {
    return nullptr;
  }
  auto item = std::make_shared<KVPDoubleLocalSubtitleItem>();
  if (!item->initLocalFileWithPath(*idxFilePath)) {
    return nullptr;
  }
  item->setSubFilePath(*subFilePath);
  item->setSubBookmarkData(bookmarkDataWithFileUrl(subURL));
  return item;
}

// The result has no sub path yet, so it equals no other item until setSubFilePath is called.
pal::Ref<KVPDoubleLocalSubtitleItem> KVPDoubleLocalSubtitleItem::itemWithFilePath(
    const std::optional<std::string>& filePath) {
  auto item = std::make_shared<KVPDoubleLocalSubtitleItem>();
  return filePath && item->initLocalFileWithPath(*filePath) ? item : nullptr;
}

std::string KVPDoubleLocalSubtitleItem::subFilePath() const {
  std::lock_guard lock(subMutex_);
  return subFilePath_;
}

void KVPDoubleLocalSubtitleItem::setSubFilePath(const std::string& path) {
  std::lock_guard lock(subMutex_);
  subFilePath_ = path;
}

std::optional<pal::Bytes> KVPDoubleLocalSubtitleItem::subBookmarkData() const {
  std::lock_guard lock(subMutex_);
  return subBookmarkData_;
}

void KVPDoubleLocalSubtitleItem::setSubBookmarkData(std::optional<pal::Bytes> data) {
  {
    std::lock_guard lock(subMutex_);
    subBookmarkData_ = std::move(data);
  }
  // The identifier includes a digest of this bookmark, so it is dropped on each change. The call
  // comes after the lock is released because makeIdentifier takes subMutex_ itself, and the mutex
  // is not recursive.
  forgetIdentifier();
}

std::string KVPDoubleLocalSubtitleItem::makeIdentifier() const {
  // Copied once, so the test and the digest use the same bookmark even if another thread replaces
  // it.
  const auto subBookmark = subBookmarkData();
  return KVPLocalSubtitleItem::makeIdentifier() + (subBookmark ? md5FromData(*subBookmark) : std::string());
}

bool KVPDoubleLocalSubtitleItem::isEqual(const pal::Ref<pal::Object>& other) const {
  // Comparing the exact type also rejects subclasses and makes the static_cast below valid.
  if (!other || typeid(*other.get()) != typeid(KVPDoubleLocalSubtitleItem)) {
    return false;
  }
  const auto& item = static_cast<const KVPDoubleLocalSubtitleItem&>(*other);
  const std::string otherSub = item.subFilePath();
  return !item.filePath().empty() && !otherSub.empty() && item.filePath() == filePath() &&
         otherSub == subFilePath();
}

bool KVPDoubleLocalSubtitleItem::accessFilePermission() {
  if (!KVPLocalSubtitleItem::accessFilePermission()) {
    return false;
  }
  const auto resolved = resolveForAccess(subBookmarkData());
  if (!resolved) {
    return false;
  }
  // The bookmark decides where the file is now, so a differing stored path is replaced before the
  // names are compared.
  if (*resolved != subFilePath()) {
    setSubFilePath(*resolved);
  }
  const std::string sub = subFilePath();
  // "/a/film.idx" and "/a/film.sub" both reduce to "/a/film" and pass; "/a/film.idx" and
  // "/a/other.sub" do not.
  if (pal::stringByDeletingPathExtension(sub) != pal::stringByDeletingPathExtension(filePath())) {
    MZR_LOG_ERROR(
        pal::format("[MZRLocalFileManager] the sub file:(%s) and idx file(%s) has different name. The SDK "
                    "not support, so "
                    "ignore this subtitle",
                    sub.c_str(), filePath().c_str()));
    return false;
  }
  return startAccessing(*resolved);
}

pal::Ref<ZNPSubtitleItem> KVPDoubleLocalSubtitleItem::copy() const {
  // The cast needs the inherited copy to return an object of this class, which is what the
  // makeEmpty override creates.
  auto item = std::static_pointer_cast<KVPDoubleLocalSubtitleItem>(KVPLocalSubtitleItem::copy());
  item->setSubFilePath(subFilePath());
  item->setSubBookmarkData(subBookmarkData());
  return item;
}

void KVPDoubleLocalSubtitleItem::encodeWithCoder(pal::KeyedArchiver& coder) const {
  KVPLocalSubtitleItem::encodeWithCoder(coder);
  coder.encodeBytes(subBookmarkData().value_or(pal::Bytes()), kSubBookmarkKey);
  coder.encodeString(subFilePath(), kSubFilePathKey);
}

pal::Ref<KVPDoubleLocalSubtitleItem> KVPDoubleLocalSubtitleItem::initWithCoder(pal::KeyedUnarchiver& coder) {
  auto item = decodeWithCoder<KVPDoubleLocalSubtitleItem>(coder);
  if (!item) {
    return nullptr;
  }
  adoptArchivedBookmark(*item, coder);
  auto subBookmark = coder.decodeBytes(kSubBookmarkKey);
  // Zero bytes are how encodeWithCoder writes a missing bookmark, so they are read back as none.
  if (subBookmark && !subBookmark->empty()) {
    item->setSubBookmarkData(std::move(subBookmark));
  }
  if (auto sub = coder.decodeString(kSubFilePathKey)) {
    item->setSubFilePath(*sub);
  }
  return item;
}
