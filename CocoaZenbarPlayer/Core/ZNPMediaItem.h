#pragma once
// ZNPMediaItem: one piece of media the player can play, named by URL (or by an asset identifier), with the
// media attributes (duration, video and audio streams) that the media-info generator and the engine fill in.
// Attributes are written on the decoder queue and on the main thread, so they are kept under a lock.

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "pal/foundation/Coding.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/URL.h"

class ZNPMediaItem : public pal::Object, public pal::Coding {
 public:
  // Null for a missing URL. The identifier comes from identifierForMediaURL of the item's class.
  static pal::Ref<ZNPMediaItem> mediaItemWithURL(const std::optional<pal::URL>& url);
  // Null for a missing asset identifier; the item has no URL and the identifier is the asset identifier.
  static pal::Ref<ZNPMediaItem> mediaItemWithAssetIdentifier(
      const std::optional<std::string>& assetIdentifier);

  ZNPMediaItem() = default;  // use the factories (or a subclass's own)
  // What the factories do, for subclasses that make their own items. Answers false for a missing argument.
  bool initWithURL(const std::optional<pal::URL>& url);
  bool initWithAssetIdentifier(const std::optional<std::string>& assetIdentifier);

  // The MD5 of the URL's absolute string, 32 upper-case hex digits; empty for no URL. Subclasses may
  // answer another identifier.
  virtual std::optional<std::string> identifierForMediaURL(const std::optional<pal::URL>& url) const;
  static std::string identifierForAssetIdentifier(std::string_view assetIdentifier);

  // ---- Attributes ----
  // An empty key does nothing; null removes. Observers of the key are told before and after.
  void setValueForMediaAttributeKey(const pal::Value& value, std::string_view key);
  pal::Value valueForMediaAttributeKey(std::string_view key) const;
  pal::Dictionary mediaAttributes() const;
  // "duration", "videoInfos" and "audioInfos" answer from the media attributes.
  pal::Value valueForKey(std::string_view key) const override;

  // ---- Identity ----
  std::optional<pal::URL> URL() const;
  void setURL(const std::optional<pal::URL>& url);  // the identifier is kept
  std::string identifier() const;
  std::optional<std::string> assetIdentifier() const;
  bool didAwake() const { return URL().has_value(); }
  // Calls the handler at once with this item when it is awake; otherwise does nothing.
  void awakeWithCompletionHandler(const std::function<void(const pal::Ref<ZNPMediaItem>&)>& handler);
  // Both awake: their URLs decide; else both with asset identifiers: those decide; else NO.
  bool isEqualToMediaItem(const pal::Ref<ZNPMediaItem>& other) const;
  // A plain media item with the same URL and a copy of the attributes; null without a URL.
  virtual pal::Ref<ZNPMediaItem> copy() const;

  // ---- File attributes ----
  std::optional<std::string> filePath() const;  // the path of a file URL
  std::optional<std::string> fileExtension() const;
  // Read from the file system once, then kept; 0 when the file cannot be read.
  std::int64_t fileSize() const;

  // ---- Media attributes ----
  double duration() const;  // milliseconds; 0 when unknown
  pal::Value videoInfos() const;
  pal::Value audioInfos() const;

  // ---- Relative paths ----
  // From the first "Documents" component of the URL's path on ("Documents/x/y.mkv"); empty when none.
  static std::optional<std::string> relativePathForMediaURL(const std::optional<pal::URL>& url);
  // A path holding "Documents" is anchored at the home folder; any other path is taken as it is.
  static std::optional<pal::URL> mediaURLForRelativePath(const std::optional<std::string>& path);

  // ---- Archiving ----
  // "assetIdentifier" when the item has one, else "mediaURL" (as its absolute string).
  void encodeWithCoder(pal::KeyedArchiver& coder) const override;
  static pal::Ref<ZNPMediaItem> initWithCoder(pal::KeyedUnarchiver& coder);
  // Reads the base keys into an item made by a subclass; false when the archive names no media.
  static bool decodeBaseWithCoder(ZNPMediaItem& item, pal::KeyedUnarchiver& coder);

  // The class names an archive may hold where a media item is expected. Subclasses register themselves
  // (with their decoding function) so that archives holding them can be read.
  static void registerCodingClass(const std::string& name, pal::Coding::Factory factory);
  static pal::KeyedUnarchiver::ClassSet codingClassNames();

 private:
  mutable std::mutex mutex_;
  std::optional<pal::URL> url_;
  pal::Dictionary mediaAttributes_;
  mutable std::optional<std::int64_t> fileSize_;
  std::string identifier_;
  std::optional<std::string> assetIdentifier_;
};
