#pragma once
// ZNPPlayerItem: one entry of a playlist. It wraps a media item and carries its own attributes (remembered
// progress and the application's settings); every attribute key ever used becomes observable on entries.

#include <mutex>
#include <string>
#include <string_view>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "pal/foundation/Coding.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/Object.h"

class ZNPPlayerItem : public pal::Object, public pal::Coding {
 public:
  // Null for a null media item; otherwise an entry with empty attributes.
  static pal::Ref<ZNPPlayerItem> playerItemWithMediaItem(const pal::Ref<ZNPMediaItem>& mediaItem);

  explicit ZNPPlayerItem(pal::Ref<ZNPMediaItem> mediaItem);  // use the factory (or a subclass's own)

  const pal::Ref<ZNPMediaItem>& mediaItem() const { return mediaItem_; }

  // ---- Attributes ----
  // An empty key does nothing. Otherwise the key becomes observable on every entry, observers of it are
  // told before and after, and null removes it.
  void setValueForPlayerItemAttributeKey(const pal::Value& value, std::string_view key);
  pal::Value valueForPlayerItemAttributeKey(std::string_view key) const;
  // A snapshot of the attributes.
  pal::Dictionary attributes() const;
  pal::Dictionary playerItemAttributes() const { return attributes(); }
  // Replaces the attributes without telling observers.
  void setPlayerItemAttributes(pal::Dictionary attributes);

  // Keys ever used as attribute keys answer from the attributes; "mediaItem", "attributes",
  // "playerItemAttributes" and "title" answer as their accessors.
  pal::Value valueForKey(std::string_view key) const override;

  // The path of the media item's URL.
  virtual std::string title() const;
  // A plain entry with the same media item and a copy of the attributes.
  virtual pal::Ref<ZNPPlayerItem> copy() const;

  // ---- Archiving ----
  // "mediaItem" and "playerAttributes".
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  static pal::Ref<ZNPPlayerItem> initWithCoder(pal::KeyedUnarchiver& coder);
  // Decodes the base keys, makes the entry with T::playerItemWithMediaItem (so a subclass's own making
  // runs) and fills in the attributes. Null when the archive holds no media item.
  template <class T>
  static pal::Ref<T> decodeWithCoder(pal::KeyedUnarchiver& coder) {
    auto mediaItem = decodeMediaItem(coder);
    if (!mediaItem) {
      return nullptr;
    }
    auto item = T::playerItemWithMediaItem(mediaItem);
    if (item) {
      decodeAttributes(*item, coder);
    }
    return item;
  }

  // The class names an archive may hold where an entry is expected; subclasses register themselves.
  static void registerCodingClass(const std::string& name, pal::Coding::Factory factory);
  static pal::KeyedUnarchiver::ClassSet codingClassNames();
  // The classes allowed inside an entry's attributes (subtitle and audio-track items).
  static pal::KeyedUnarchiver::ClassSet attributeClassNames();

  // Whether the key has ever been used as an attribute key in this process.
  static bool isPlayerItemAttributeKey(std::string_view key);

 private:
  static void notePlayerItemAttributeKey(std::string_view key);
  static pal::Ref<ZNPMediaItem> decodeMediaItem(pal::KeyedUnarchiver& coder);
  static void decodeAttributes(ZNPPlayerItem& item, pal::KeyedUnarchiver& coder);

  const pal::Ref<ZNPMediaItem> mediaItem_;
  mutable std::mutex mutex_;
  pal::Dictionary attributes_;
};
