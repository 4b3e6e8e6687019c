/*
 * Ties a subtitle to a file through a bookmark, which is the bytes of the file's absolute path.
 * The bookmark is made when the item is set up or taken from an archive; from then on it feeds
 * both the identifier, an MD5 cached on first use, and the access check, which turns it back into
 * a path and tests that the file is readable. One mutex guards the bookmark and the cached
 * identifier together. It is not recursive, so no method may call another locking method while
 * holding it.
 */
#include "KVPPlatform/FileManage/KVPLocalSubtitleItem.h"

#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>

#include <mutex>
#include <typeinfo>

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/FileManage/KVPLocalFileMediaItem.h"
#include "KVPPlatform/FileManage/KVPDoubleLocalSubtitleItem.h"
#include "pal/foundation/Crypto.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/StringUtils.h"

pal::Ref<KVPLocalSubtitleItem> KVPLocalSubtitleItem::itemWithFilePath(
    const std::optional<std::string>& filePath) {
  if (!filePath || filePath->empty()) {
    return nullptr;
  }
  auto item = std::make_shared<KVPLocalSubtitleItem>();
  // The item is created first and dropped again if its setup fails, so a caller gets either an
  // item with its path set or null.
  return item->initLocalFileWithPath(*filePath) ? item : nullptr;
}

bool KVPLocalSubtitleItem::initLocalFileWithPath(const std::string& filePath) {
  if (filePath.empty()) {
    return false;
  }
  const pal::URL url = pal::URL::fileURLWithPath(filePath, false);
  if (url.scheme() != "file" || !initWithFilePath(filePath)) {
    return false;
  }
  // When no file exists at the path this stores "no bookmark" and setup still succeeds.
  setBookmarkData(bookmarkDataWithFileUrl(url));
  return true;
}

std::optional<pal::Bytes> KVPLocalSubtitleItem::bookmarkData() const {
  std::lock_guard lock(mutex_);
  return bookmarkData_;
}

void KVPLocalSubtitleItem::setBookmarkData(std::optional<pal::Bytes> data) {
  std::lock_guard lock(mutex_);
  bookmarkData_ = std::move(data);
  // The cached identifier was derived from the old bookmark, so it is cleared in the same locked
  // step.
  bookmarkIdentifier_.reset();
}

void KVPLocalSubtitleItem::forgetIdentifier() {
  std::lock_guard lock(mutex_);
  bookmarkIdentifier_.reset();
}

std::optional<pal::Bytes> KVPLocalSubtitleItem::bookmarkDataWithFileUrl(const std::optional<pal::URL>& url) {
  // One bookmark format for media and subtitle files: the file's absolute path.
  return KVPLocalFileMediaItem::bookmarkDataWithFileUrl(url);
}

bool KVPLocalSubtitleItem::isSubtitleFile(const std::string& path, std::string* why) {
  auto refuse = [why](const char* reason) {
    if (why) {
      *why = reason;
    }
    return false;
  };
  struct stat info {};
  // A path with an embedded NUL is refused because c_str() would end there: for "/a", NUL, "b" the
  // system would examine "/a", a different file from the one named.
  if (path.empty() || path.find('\0') != std::string::npos || ::stat(path.c_str(), &info) != 0) {
    return refuse("no such file");
  }
  // stat follows symbolic links, so a link is judged by its target. Opening a FIFO could block
  // until a writer appears, which is one reason to accept regular files only.
  if (!S_ISREG(info.st_mode)) {
    return refuse(S_ISDIR(info.st_mode) ? "a folder" : "not a regular file");
  }
  struct statfs system {};
  if (::statfs(path.c_str(), &system) != 0) {
    return refuse("its file system cannot be read");
  }
  // /proc/cpuinfo, for example, passes the regular-file test above, so only the type of its file
  // system gives it away.
  switch (static_cast<unsigned long>(system.f_type)) {
    case PROC_SUPER_MAGIC:
    case SYSFS_MAGIC:
    case DEBUGFS_MAGIC:
    case TRACEFS_MAGIC:
    case SECURITYFS_MAGIC:
    case CGROUP_SUPER_MAGIC:
    case CGROUP2_SUPER_MAGIC:
      return refuse("a file of the kernel's pseudo file systems");
    default:
      return true;
  }
}

std::optional<std::string> KVPLocalSubtitleItem::resolveBookmarkData(const pal::Bytes& data) {
  const std::string path(data.begin(), data.end());
  // The empty test must come before front(), which needs at least one character. A relative path
  // is refused, since its meaning would change with the working directory.
  if (path.empty() || path.front() != '/' || !isSubtitleFile(path)) {
    return std::nullopt;
  }
  return path;
}

std::string KVPLocalSubtitleItem::md5FromData(const pal::Bytes& data) {
  return pal::md5Hex(data, pal::HexCase::Lower);
}

std::string KVPLocalSubtitleItem::makeIdentifier() const {
  const auto bookmark = bookmarkData();
  // No bookmark gives an empty identifier, whereas a bookmark that is present but has zero bytes
  // would still be hashed.
  return bookmark ? md5FromData(*bookmark) : std::string();
}

std::string KVPLocalSubtitleItem::identifier() const {
  {
    std::lock_guard lock(mutex_);
    if (bookmarkIdentifier_) {
      return *bookmarkIdentifier_;
    }
  }
  // Made outside the lock because makeIdentifier calls bookmarkData(), which takes the same mutex.
  // Another thread may store its result in between, so the field is tested again below and the
  // first stored value is kept.
  std::string made = makeIdentifier();
  std::lock_guard lock(mutex_);
  if (!bookmarkIdentifier_) {
    bookmarkIdentifier_ = std::move(made);
  }
  return *bookmarkIdentifier_;
}

bool KVPLocalSubtitleItem::isEqual(const pal::Ref<pal::Object>& other) const {
  // typeid compares the exact class, so an instance of a subclass is unequal even with the same
  // path. The test also makes the static_cast below valid.
  if (!other || typeid(*other.get()) != typeid(KVPLocalSubtitleItem)) {
    return false;
  }
  const auto& item = static_cast<const KVPLocalSubtitleItem&>(*other);
  // Two items without a path are unequal, because an empty path identifies no file.
  return !item.filePath().empty() && item.filePath() == filePath();
}

std::optional<std::string> KVPLocalSubtitleItem::resolveForAccess(const std::optional<pal::Bytes>& bookmark) {
  if (!bookmark) {
    MZR_LOG_ERROR(pal::format("fileBookmarkData: %lu", 0ul));
    return std::nullopt;
  }
  return resolveBookmarkData(*bookmark);
}

bool KVPLocalSubtitleItem::startAccessing(const std::string& resolvedPath) {
  return pal::FileUtils::isReadable(resolvedPath);
}

bool KVPLocalSubtitleItem::accessFilePermission() {
  // The bookmark decides which file is meant, not the stored path. If it names no usable file, the
  // check fails and the stored path stays as it was.
  const auto resolved = resolveForAccess(bookmarkData());
  if (!resolved) {
    return false;
  }
  if (*resolved != filePath()) {
    setFilePath(*resolved);  // the file was found under another path; the name follows
  }
  return startAccessing(*resolved);
}

pal::Ref<ZNPSubtitleItem> KVPLocalSubtitleItem::copy() const {
  auto item = std::static_pointer_cast<KVPLocalSubtitleItem>(ZNPPluginSubtitleItem::copy());
  // The bookmark is copied rather than made again from the path, so the copy keeps it even if the
  // file has since gone. The setter leaves the copy to work out its own identifier.
  item->setBookmarkData(bookmarkData());
  return item;
}

void KVPLocalSubtitleItem::encodeWithCoder(pal::KeyedArchiver& coder) const {
  ZNPPluginSubtitleItem::encodeWithCoder(coder);
  coder.encodeBytes(bookmarkData().value_or(pal::Bytes()), kBookmarkKey);
}

void KVPLocalSubtitleItem::adoptArchivedBookmark(KVPLocalSubtitleItem& item, pal::KeyedUnarchiver& coder) {
  auto bookmark = coder.decodeBytes(kBookmarkKey);
  // encodeWithCoder writes a missing bookmark as zero bytes, so an empty block means "none" and
  // must not replace what the item already holds.
  if (bookmark && !bookmark->empty()) {
    item.setBookmarkData(std::move(bookmark));
  }
}

pal::Ref<KVPLocalSubtitleItem> KVPLocalSubtitleItem::initWithCoder(pal::KeyedUnarchiver& coder) {
  auto item = decodeWithCoder<KVPLocalSubtitleItem>(coder);
  if (item) {
    adoptArchivedBookmark(*item, coder);
  }
  return item;
}

void KVPLocalSubtitleItem::registerCodingClasses() {
  static std::once_flag once;
  // Both readers are registered together, so a list that mixes the two kinds of subtitle can be
  // read after a single call.
  std::call_once(once, [] {
    ZNPSubtitleItem::registerCodingClass(
        "KVPLocalSubtitleItem",
        [](pal::KeyedUnarchiver& coder) -> pal::Ref<pal::Object> { return initWithCoder(coder); });
    ZNPSubtitleItem::registerCodingClass("KVPDoubleLocalSubtitleItem",
                                         [](pal::KeyedUnarchiver& coder) -> pal::Ref<pal::Object> {
                                           return KVPDoubleLocalSubtitleItem::initWithCoder(coder);
                                         });
  });
}
