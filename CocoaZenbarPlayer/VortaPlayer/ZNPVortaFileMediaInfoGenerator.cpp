/*
 * Fills a media item from the decoder's answer and fetches thumbnails for a list of times.
 * Requests go to one shared decoder, whose serial queue runs the callbacks; there the answer's
 * stream dictionaries are rebuilt under the media attribute keys before the handler sees the
 * item's attributes. The conversion steps are static and need only an item and a dictionary.
 */
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaFileMediaInfoGenerator.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPMediaItemVortaPlayerMediaInfo.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPVortaDecoder.h"

namespace {

void convertStreams(ZNPMediaItem& mediaItem,
                    const pal::Dictionary& attributes,
                    const char* sourceKey,
                    const char* targetKey,
                    const VortaPlayerMediaInfo::NamePairs& renames) {
  auto it = attributes.find(sourceKey);
  // A missing or non-array entry leaves the item's earlier value alone, whereas an empty array is
  // stored and replaces it.
  if (it == attributes.end() || !it->second.isArray()) {
    return;
  }
  pal::Array streams;
  for (const pal::Value& stream : *it->second.asArray()) {
    pal::Dictionary converted;
    // A stream that is not a dictionary becomes an empty one, so the positions in the list still
    // match the decoder's. Attributes without a pair in the rename list are dropped.
    if (const pal::Dictionary* source = stream.asDictionary()) {
      for (const auto& [from, to] : renames) {
        ZNPVortaFileMediaInfoGenerator::moveObjectForKey(from, *source, converted, to);
      }
    }
    streams.emplace_back(std::move(converted));
  }
  mediaItem.setValueForMediaAttributeKey(std::move(streams), targetKey);
}

}  // namespace

ZNPVortaDecoder& ZNPVortaFileMediaInfoGenerator::decoder() {
  static const pal::Ref<ZNPVortaDecoder> decoder = std::make_shared<ZNPVortaDecoder>();
  return *decoder;
}

void ZNPVortaFileMediaInfoGenerator::generateMediaInfoWithCompletionHandler(const MediaInfoHandler& handler) {
  auto item = mediaItem();
  // The mask 7 is 1 + 2 + 4: duration, video and audio. The callback holds the item itself, so it
  // can be filled even if this generator is gone by then. Without an item the path is empty, and
  // the handler receives an empty dictionary with the decoder's -100.
  decoder().requestMediaInfoAtFilePath(
      item ? item->filePath() : std::nullopt, 7,
      [item, handler](const std::optional<pal::Dictionary>& info, const pal::Ref<pal::Error>& error) {
        // After a failed query the item is not touched, and the handler gets the attributes it
        // already had along with the error.
        if (info && item) {
          updateDurationInMediaItem(*item, *info);
          updateVideoInfosInMediaItem(*item, *info);
          updateAudioInfosInMediaItem(*item, *info);
        }
        if (handler) {
          handler(item ? item->mediaAttributes() : pal::Dictionary{}, error);
        }
      });
}

void ZNPVortaFileMediaInfoGenerator::generateImageForTimes(const std::vector<std::int64_t>& times,
                                                           const pal::Size& targetSize,
                                                           const ImageHandler& handler) {
  if (!handler || times.empty()) {
    return;
  }
  auto item = mediaItem();
  // Each time is a separate query with its own error, so one failure does not stop the rest. Three
  // times lead to three handler calls, in list order because the queue is serial.
  for (std::int64_t time : times) {
    decoder().requestThumbnailAtPath(
        item ? item->filePath() : std::nullopt, targetSize, time,
        [handler, time](const pal::Ref<pal::Image>& image, const pal::Ref<pal::Error>& error) {
          handler(time, image, time, error);
        });
  }
}

void ZNPVortaFileMediaInfoGenerator::updateDurationInMediaItem(ZNPMediaItem& mediaItem,
                                                               const pal::Dictionary& attributes) {
  if (auto it = attributes.find(ZNPVortaDecoderAttributeNamedDuration);
      it != attributes.end() && !it->second.isNull()) {
    mediaItem.setValueForMediaAttributeKey(it->second, kZNPMediaDurationAttributeKey);
  }
}

void ZNPVortaFileMediaInfoGenerator::updateVideoInfosInMediaItem(ZNPMediaItem& mediaItem,
                                                                 const pal::Dictionary& attributes) {
  convertStreams(mediaItem, attributes, ZNPVortaDecoderAttributeNamedVideoInfos,
                 kZNPMediaVideoInfosAttributeKey, VortaPlayerMediaInfo::videoStreamNamePairs());
}

void ZNPVortaFileMediaInfoGenerator::updateAudioInfosInMediaItem(ZNPMediaItem& mediaItem,
                                                                 const pal::Dictionary& attributes) {
  convertStreams(mediaItem, attributes, ZNPVortaDecoderAttributeNamedAudioInfos,
                 kZNPMediaAudioInfosAttributeKey, VortaPlayerMediaInfo::audioStreamNamePairs());
}

void ZNPVortaFileMediaInfoGenerator::moveObjectForKey(const std::string& key,
                                                      const pal::Dictionary& from,
                                                      pal::Dictionary& to,
                                                      const std::string& toKey) {
  auto it = from.find(key);
  if (it != from.end() && !it->second.isNull() && !toKey.empty()) {
    // An existing value under the target key is overwritten.
    to.insert_or_assign(toKey, it->second);
  }
}
