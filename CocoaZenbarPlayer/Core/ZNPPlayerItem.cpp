/*
 * Stores one media item with a changeable attribute dictionary and moves both in and out of keyed
 * archives. A process-wide set of attribute keys, shared by all entries, decides whether
 * valueForKey answers from the dictionary or from the built-in names; reading or writing an
 * attribute by key adds to that set. Each entry guards its dictionary with its own mutex, while
 * the key set and the table of archivable class names have separate locks. Decoding restores the
 * media item first, then the entry, then its attributes.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"

#include <set>
#include <shared_mutex>

#include "CocoaZenbarPlayer/Core/ZNPSubtitleItem.h"
#include "pal/foundation/KeyedArchiver.h"

namespace {

constexpr char kMediaItemKey[] = "mediaItem";
// Written into archives, so a changed value leaves the attributes of existing archives unread. It
// differs from the "attributes" name that valueForKey answers.
constexpr char kPlayerAttributesKey[] = "playerAttributes";

// The keys ever used as entry attributes; it only grows. Read on the engine's thread and written on the
// main thread, so it has its own lock.
std::shared_mutex& attributeKeysMutex() {
  static std::shared_mutex mutex;
  return mutex;
}
std::set<std::string, std::less<>>& attributeKeys() {
  static std::set<std::string, std::less<>> keys;
  return keys;
}

std::mutex& codingNamesMutex() {
  static std::mutex mutex;
  return mutex;
}
pal::KeyedUnarchiver::ClassSet& codingNames() {
  static pal::KeyedUnarchiver::ClassSet names;
  return names;
}

}  // namespace

pal::Ref<ZNPPlayerItem> ZNPPlayerItem::playerItemWithMediaItem(const pal::Ref<ZNPMediaItem>& mediaItem) {
  return mediaItem ? std::make_shared<ZNPPlayerItem>(mediaItem) : nullptr;
}

ZNPPlayerItem::ZNPPlayerItem(pal::Ref<ZNPMediaItem> mediaItem) : mediaItem_(std::move(mediaItem)) {}

// Known keys need just the shared lock. Another thread may add the same key between the two locks;
// emplace on a set then changes nothing.
void ZNPPlayerItem::notePlayerItemAttributeKey(std::string_view key) {
  {
    std::shared_lock lock(attributeKeysMutex());
    if (attributeKeys().contains(key)) {
      return;
    }
  }
  std::unique_lock lock(attributeKeysMutex());
  attributeKeys().emplace(key);
}

bool ZNPPlayerItem::isPlayerItemAttributeKey(std::string_view key) {
  std::shared_lock lock(attributeKeysMutex());
  return attributeKeys().contains(key);
}

void ZNPPlayerItem::setValueForPlayerItemAttributeKey(const pal::Value& value, std::string_view key) {
  if (key.empty()) {
    return;
  }
  // Noted before the change, so that an observer told of it already gets this key's value from the
  // attributes through valueForKey.
  notePlayerItemAttributeKey(key);
  changeValueForKey(key, [&] {
    std::lock_guard lock(mutex_);
    if (value.isNull()) {
      if (auto it = attributes_.find(key); it != attributes_.end()) {
        attributes_.erase(it);
      }
    } else {
      attributes_.insert_or_assign(std::string(key), value);
    }
  });
}

pal::Value ZNPPlayerItem::valueForPlayerItemAttributeKey(std::string_view key) const {
  if (key.empty()) {
    return {};
  }
  // Reading counts as use too: asking for a key that was never set still makes it an attribute key
  // for every entry.
  notePlayerItemAttributeKey(key);
  std::lock_guard lock(mutex_);
  auto it = attributes_.find(key);
  return it == attributes_.end() ? pal::Value() : it->second;
}

pal::Dictionary ZNPPlayerItem::attributes() const {
  std::lock_guard lock(mutex_);
  return attributes_;
}

void ZNPPlayerItem::setPlayerItemAttributes(pal::Dictionary attributes) {
  std::lock_guard lock(mutex_);
  attributes_ = std::move(attributes);
}

pal::Value ZNPPlayerItem::valueForKey(std::string_view key) const {
  // Attribute keys are tested before the built-in names, so they take precedence. The lookup reads
  // the dictionary directly because the key is already noted.
  if (isPlayerItemAttributeKey(key)) {
    std::lock_guard lock(mutex_);
    auto it = attributes_.find(key);
    return it == attributes_.end() ? pal::Value() : it->second;
  }
  if (key == "mediaItem") {
    return mediaItem_ ? pal::Value(mediaItem_) : pal::Value();
  }
  if (key == "attributes" || key == "playerItemAttributes") {
    return attributes();
  }
  if (key == "title") {
    return title();
  }
  return pal::Object::valueForKey(key);
}

std::string ZNPPlayerItem::title() const {
  auto url = mediaItem_ ? mediaItem_->URL() : std::nullopt;
  return url ? url->path() : std::string();
}

pal::Ref<ZNPPlayerItem> ZNPPlayerItem::copy() const {
  auto item = std::make_shared<ZNPPlayerItem>(mediaItem_);
  item->setPlayerItemAttributes(attributes());
  return item;
}

// ---- Archiving ----

void ZNPPlayerItem::encodeWithCoder(pal::KeyedArchiver& coder) const {
  coder.encodeObject(mediaItem_, kMediaItemKey);
  coder.encodeValue(attributes(), kPlayerAttributesKey);
}

pal::Ref<ZNPMediaItem> ZNPPlayerItem::decodeMediaItem(pal::KeyedUnarchiver& coder) {
  return coder.decodeObjectOfClasses(ZNPMediaItem::codingClassNames(), kMediaItemKey)
      .asObject<ZNPMediaItem>();
}

void ZNPPlayerItem::decodeAttributes(ZNPPlayerItem& item, pal::KeyedUnarchiver& coder) {
  const pal::Value attributes = coder.decodeObjectOfClasses(attributeClassNames(), kPlayerAttributesKey);
  // Anything but a dictionary is ignored, which leaves the entry with empty attributes instead of
  // failing the decode.
  if (const pal::Dictionary* dictionary = attributes.asDictionary()) {
    item.setPlayerItemAttributes(*dictionary);
  }
}

pal::Ref<ZNPPlayerItem> ZNPPlayerItem::initWithCoder(pal::KeyedUnarchiver& coder) {
  return decodeWithCoder<ZNPPlayerItem>(coder);
}

// A class needs both steps: the factory lets the coder make it by name, and the name in this set
// lets callers of codingClassNames accept it.
void ZNPPlayerItem::registerCodingClass(const std::string& name, pal::Coding::Factory factory) {
  pal::Coding::registerClass(name, std::move(factory), true);
  std::lock_guard lock(codingNamesMutex());
  codingNames().insert(name);
}

pal::KeyedUnarchiver::ClassSet ZNPPlayerItem::codingClassNames() {
  std::lock_guard lock(codingNamesMutex());
  return codingNames();
}

pal::KeyedUnarchiver::ClassSet ZNPPlayerItem::attributeClassNames() {
  auto names = ZNPSubtitleItem::codingClassNames();
  names.insert("ZNPAudioTrackItem");
  return names;
}
