#pragma once
// ZNPVortaFileMediaInfoGenerator: media information and thumbnails of a local file through the process-wide
// decoder. Work and handlers run on the decoder's serial queue; the media item's attributes change there.

#include <string>

#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaMediaInfoGenerator.h"
#include "pal/foundation/Value.h"

class ZNPVortaDecoder;

class ZNPVortaFileMediaInfoGenerator : public ZNPVortaMediaInfoGenerator {
 public:
  using ZNPVortaMediaInfoGenerator::ZNPVortaMediaInfoGenerator;

  // The decoder every file generator uses, made on first use.
  static ZNPVortaDecoder& decoder();

  // Asks the decoder for duration, video and audio streams (mask 7), stores what came back in the media
  // item and calls the handler with the media attributes and the decoder's error.
  void generateMediaInfoWithCompletionHandler(const MediaInfoHandler& handler) override;
  // One decoder request per time, in order; the handler gets the requested time as the actual time too.
  void generateImageForTimes(const std::vector<std::int64_t>& times,
                             const pal::Size& targetSize,
                             const ImageHandler& handler) override;
  using ZNPMediaInfoGenerator::generateImageForTimes;

  // ---- Conversion of the decoder's answer into media attributes ----
  static void updateDurationInMediaItem(ZNPMediaItem& mediaItem, const pal::Dictionary& attributes);
  static void updateVideoInfosInMediaItem(ZNPMediaItem& mediaItem, const pal::Dictionary& attributes);
  static void updateAudioInfosInMediaItem(ZNPMediaItem& mediaItem, const pal::Dictionary& attributes);
  // Copies from[key] to to[toKey] when the value is there and the target key is not empty.
  static void moveObjectForKey(const std::string& key,
                               const pal::Dictionary& from,
                               pal::Dictionary& to,
                               const std::string& toKey);
};
