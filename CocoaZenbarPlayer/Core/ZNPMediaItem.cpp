/*
 * Holds what identifies a piece of media together with attributes that are filled in later, and
 * archives the identity. An item starts from a URL, whose MD5 becomes the identifier, or from an
 * asset identifier, and counts as awake once it has a URL. One non-recursive mutex guards the
 * fields: the getters lock, copy and release, so code that holds the lock must not call them.
 * Archives keep the identity but not the attributes. A separate mutex guards the set of class
 * names that archives may contain.
 */
#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"

#include <filesystem>
#include <set>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "pal/foundation/Crypto.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/StringUtils.h"

namespace {

constexpr char kAssetIdentifierKey[] = "assetIdentifier";
constexpr char kMediaURLKey[] = "mediaURL";

// A function-local static is built on first use, so subclasses can register during static
// initialisation, whatever order the source files are initialised in.
std::mutex& codingNamesMutex() {
  static std::mutex mutex;
  return mutex;
}

// Does not lock by itself; callers take codingNamesMutex first.
pal::KeyedUnarchiver::ClassSet& codingNames() {
  static pal::KeyedUnarchiver::ClassSet names;
  return names;
}

}  // namespace

pal::Ref<ZNPMediaItem> ZNPMediaItem::mediaItemWithURL(const std::optional<pal::URL>& url) {
  auto item = std::make_shared<ZNPMediaItem>();
  return item->initWithURL(url) ? item : nullptr;
}

pal::Ref<ZNPMediaItem> ZNPMediaItem::mediaItemWithAssetIdentifier(
    const std::optional<std::string>& assetIdentifier) {
  auto item = std::make_shared<ZNPMediaItem>();
  return item->initWithAssetIdentifier(assetIdentifier) ? item : nullptr;
}

bool ZNPMediaItem::initWithURL(const std::optional<pal::URL>& url) {
  if (!url) {
    return false;
  }
  // Worked out before the lock is taken: the method is virtual, and an override that read this
  // item through its getters would otherwise lock mutex_ twice.
  const std::string identifier = identifierForMediaURL(url).value_or("");
  std::lock_guard lock(mutex_);
  url_ = url;
  // The attributes described the earlier media, so an item that is initialised again starts
  // without them.
  mediaAttributes_.clear();
  identifier_ = identifier;
  assetIdentifier_.reset();
  return true;
}

bool ZNPMediaItem::initWithAssetIdentifier(const std::optional<std::string>& assetIdentifier) {
  // A missing argument leaves the item as it was.
  if (!assetIdentifier) {
    return false;
  }
  std::lock_guard lock(mutex_);
  // With no URL the item is not awake until setURL supplies one.
  url_.reset();
  mediaAttributes_.clear();
  assetIdentifier_ = assetIdentifier;
  identifier_ = *assetIdentifier;
  return true;
}

std::optional<std::string> ZNPMediaItem::identifierForMediaURL(const std::optional<pal::URL>& url) const {
  if (!url) {
    return std::nullopt;
  }
  return pal::md5Hex(url->absoluteString(), pal::HexCase::Upper);
}

std::string ZNPMediaItem::identifierForAssetIdentifier(std::string_view assetIdentifier) {
  // For example "AB12/L0/001" becomes "AB12_L0_001". The change cannot be undone, as "a/b" and
  // "a_b" give the same text.
  return pal::replaceAll(assetIdentifier, "/", "_");
}

// ---- Attributes ----

void ZNPMediaItem::setValueForMediaAttributeKey(const pal::Value& value, std::string_view key) {
  if (key.empty()) {
    return;
  }
  // The lock covers just the map edit inside the block, so observers told around it can read this
  // item back without a deadlock.
  changeValueForKey(key, [&] {
    std::lock_guard lock(mutex_);
    if (value.isNull()) {
      if (auto it = mediaAttributes_.find(key); it != mediaAttributes_.end()) {
        mediaAttributes_.erase(it);
      }
    } else {
      mediaAttributes_.insert_or_assign(std::string(key), value);
    }
  });
}

pal::Value ZNPMediaItem::valueForMediaAttributeKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  auto it = mediaAttributes_.find(key);
  return it == mediaAttributes_.end() ? pal::Value() : it->second;
}

pal::Dictionary ZNPMediaItem::mediaAttributes() const {
  std::lock_guard lock(mutex_);
  return mediaAttributes_;
}

pal::Value ZNPMediaItem::valueForKey(std::string_view key) const {
  if (key == kZNPMediaDurationAttributeKey || key == kZNPMediaVideoInfosAttributeKey ||
      key == kZNPMediaAudioInfosAttributeKey) {
    return valueForMediaAttributeKey(key);
  }
  if (key == "URL") {
    auto url = URL();
    return url ? pal::Value(url->absoluteString()) : pal::Value();
  }
  if (key == "identifier") {
    return identifier();
  }
  if (key == "assetIdentifier") {
    auto asset = assetIdentifier();
    return asset ? pal::Value(*asset) : pal::Value();
  }
  if (key == "mediaAttributes") {
    return mediaAttributes();
  }
  if (key == "filePath") {
    auto path = filePath();
    return path ? pal::Value(*path) : pal::Value();
  }
  if (key == "fileSize") {
    return fileSize();
  }
  if (key == "didAwake") {
    return didAwake();
  }
  return pal::Object::valueForKey(key);
}

// ---- Identity ----

std::optional<pal::URL> ZNPMediaItem::URL() const {
  std::lock_guard lock(mutex_);
  return url_;
}

void ZNPMediaItem::setURL(const std::optional<pal::URL>& url) {
  std::lock_guard lock(mutex_);
  url_ = url;
}

std::string ZNPMediaItem::identifier() const {
  std::lock_guard lock(mutex_);
  return identifier_;
}

std::optional<std::string> ZNPMediaItem::assetIdentifier() const {
  std::lock_guard lock(mutex_);
  return assetIdentifier_;
}

void ZNPMediaItem::awakeWithCompletionHandler(
    const std::function<void(const pal::Ref<ZNPMediaItem>&)>& handler) {
  if (handler && didAwake()) {
    handler(sharedFrom<ZNPMediaItem>());
  }
}

bool ZNPMediaItem::isEqualToMediaItem(const pal::Ref<ZNPMediaItem>& other) const {
  if (!other) {
    return false;
  }
  // Asset identifiers count just when at least one side lacks a URL; two awake items with
  // different URLs are unequal even if their asset identifiers match.
  if (didAwake() && other->didAwake()) {
    return *URL() == *other->URL();
  }
  auto mine = assetIdentifier();
  auto theirs = other->assetIdentifier();
  return mine && theirs && *mine == *theirs;
}

pal::Ref<ZNPMediaItem> ZNPMediaItem::copy() const {
  // The static factory makes a plain item even when this one is of a subclass, computes the
  // identifier afresh from the URL and leaves the asset identifier unset.
  auto item = mediaItemWithURL(URL());
  if (item) {
    // The snapshot is taken before the other item is locked, so the two mutexes are not held
    // together.
    const pal::Dictionary attributes = mediaAttributes();
    std::lock_guard lock(item->mutex_);
    item->mediaAttributes_ = attributes;
  }
  return item;
}

// ---- File attributes ----

std::optional<std::string> ZNPMediaItem::filePath() const {
  auto url = URL();
  if (!url || !url->isFileURL()) {
    return std::nullopt;
  }
  return url->path();
}

std::optional<std::string> ZNPMediaItem::fileExtension() const {
  auto path = filePath();
  if (!path) {
    return std::nullopt;
  }
  return pal::pathExtension(*path);
}

std::int64_t ZNPMediaItem::fileSize() const {
  {
    // The inner scope releases the lock before filePath is called, which locks the same mutex; it
    // also keeps the file read from blocking the other getters.
    std::lock_guard lock(mutex_);
    if (fileSize_) {
      return *fileSize_;
    }
  }
  std::int64_t size = 0;
  if (auto path = filePath()) {
    // A file that cannot be read counts as empty; the answer is kept either way.
    size = static_cast<std::int64_t>(pal::FileUtils::fileSize(*path).value_or(0));
  }
  std::lock_guard lock(mutex_);
  // Two threads may both have read the file; the first answer stored wins, so both return the same
  // number.
  if (!fileSize_) {
    fileSize_ = size;
  }
  return *fileSize_;
}

// ---- Media attributes ----

double ZNPMediaItem::duration() const {
  return valueForMediaAttributeKey(kZNPMediaDurationAttributeKey).doubleValue();
}

pal::Value ZNPMediaItem::videoInfos() const {
  return valueForMediaAttributeKey(kZNPMediaVideoInfosAttributeKey);
}

pal::Value ZNPMediaItem::audioInfos() const {
  return valueForMediaAttributeKey(kZNPMediaAudioInfosAttributeKey);
}

// ---- Relative paths ----

std::optional<std::string> ZNPMediaItem::relativePathForMediaURL(const std::optional<pal::URL>& url) {
  if (!url) {
    return std::nullopt;
  }
  const std::vector<std::string> components = pal::split(url->path(), "/");
  // Whole components are compared: "/var/Documents/x/y.mkv" splits into "", "var", "Documents",
  // "x" and "y.mkv", matches at index 2 and gives "Documents/x/y.mkv".
  for (std::size_t i = 0; i < components.size(); ++i) {
    if (components[i] == "Documents") {
      return pal::join(
          std::vector<std::string>(components.begin() + static_cast<std::ptrdiff_t>(i), components.end()),
          "/");
    }
  }
  return std::nullopt;
}

std::optional<pal::URL> ZNPMediaItem::mediaURLForRelativePath(const std::optional<std::string>& path) {
  if (!path) {
    return std::nullopt;
  }
  if (path->find("Documents") != std::string::npos) {
    // The home folder is looked up on each call, so a stored "Documents/x/y.mkv" resolves against
    // the current one.
    return pal::URL::fileURLWithPath(pal::stringByAppendingPathComponent(pal::homeDirectory(), *path), false);
  }
  return pal::URL::fileURLWithPath(*path, false);
}

// ---- Archiving ----

void ZNPMediaItem::encodeWithCoder(pal::KeyedArchiver& coder) const {
  // An asset identifier wins even when a URL was set later, and the URL is then not saved. An item
  // with neither writes nothing, and decoding that archive fails.
  if (auto asset = assetIdentifier()) {
    coder.encodeString(*asset, kAssetIdentifierKey);
  } else if (auto url = URL()) {
    coder.encodeString(url->absoluteString(), kMediaURLKey);
  }
}

bool ZNPMediaItem::decodeBaseWithCoder(ZNPMediaItem& item, pal::KeyedUnarchiver& coder) {
  // Keys are tried in the same order as encoding chooses them. The init methods run on the
  // caller's item, so a subclass's identifierForMediaURL is the one used.
  if (auto asset = coder.decodeString(kAssetIdentifierKey)) {
    return item.initWithAssetIdentifier(asset);
  }
  auto text = coder.decodeString(kMediaURLKey);
  if (!text) {
    return false;
  }
  return item.initWithURL(pal::URL::URLWithString(*text));
}

pal::Ref<ZNPMediaItem> ZNPMediaItem::initWithCoder(pal::KeyedUnarchiver& coder) {
  auto item = std::make_shared<ZNPMediaItem>();
  return decodeBaseWithCoder(*item, coder) ? item : nullptr;
}

void ZNPMediaItem::registerCodingClass(const std::string& name, pal::Coding::Factory factory) {
  // The factory goes in before the name, so a name read from codingClassNames already has its
  // decoder.
  pal::Coding::registerClass(name, std::move(factory), true);
  std::lock_guard lock(codingNamesMutex());
  codingNames().insert(name);
}

pal::KeyedUnarchiver::ClassSet ZNPMediaItem::codingClassNames() {
  std::lock_guard lock(codingNamesMutex());
  return codingNames();
}
