#pragma once
// ZNPVortaDecoder: what streams a local media file holds and what it looks like at a given time, asked of
// the engine without opening a player. The synchronous forms block the caller until the engine answers (or
// the query times out); the request forms run one query at a time on the shared decode queue.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Error.h"
#include "pal/foundation/Object.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/Image.h"

inline constexpr char ZNPVortaDecoderAttributeNamedDuration[] = "duration";
inline constexpr char ZNPVortaDecoderAttributeNamedVideoInfos[] = "videoInfos";
inline constexpr char ZNPVortaDecoderAttributeNamedAudioInfos[] = "audioInfos";
inline constexpr char ZNPVortaDecoderAttributeNamedResolution[] = "resolution";
inline constexpr char ZNPVortaVideoInfoAttributeNamedCodecName[] = "videoCodecName";
inline constexpr char ZNPVortaVideoInfoAttributeNamedBitrate[] = "videoBitrate";
inline constexpr char ZNPVortaVideoInfoAttributeNamedFPS[] = "videoFPS";
inline constexpr char ZNPVortaVideoInfoAttributeNamedWidth[] = "videoWidth";
inline constexpr char ZNPVortaVideoInfoAttributeNamedHeight[] = "videoHeight";
inline constexpr char ZNPVortaAudioInfoAttributeNamedCodecName[] = "audioCodecName";
inline constexpr char ZNPVortaAudioInfoAttributeNamedBitrate[] = "audioBitrate";
inline constexpr char ZNPVortaAudioInfoAttributeNamedChannels[] = "audioChannels";
inline constexpr char ZNPVortaAudioInfoAttributeNamedSampleRate[] = "audioSampleRate";
inline constexpr char ZNPVortaAudioInfoAttributeNameBits[] = "audioBits";

// Field mask bits of a media-info query.
enum ZNPVortaDecoderField : std::uint64_t {
  ZNPVortaDecoderFieldDuration = 1,
  ZNPVortaDecoderFieldVideoInfos = 2,
  ZNPVortaDecoderFieldAudioInfos = 4,
};

class ZNPVortaDecoder : public pal::Object {
 public:
  using MediaInfoHandler =
      std::function<void(const std::optional<pal::Dictionary>& mediaInfo, const pal::Ref<pal::Error>& error)>;
  using ThumbnailHandler =
      std::function<void(const pal::Ref<pal::Image>& image, const pal::Ref<pal::Error>& error)>;

  // How long one query may wait for the engine before it fails with -102.
  static constexpr std::uint32_t kDefaultQueryTimeoutMilliseconds = 60000;

  ZNPVortaDecoder() = default;

  // The serial queue every request runs on, made once per process.
  static pal::Ref<pal::DispatchQueue> decodeQueue();
  static void setQueryTimeout(std::uint32_t milliseconds);
  static std::uint32_t queryTimeout();

  // Errors (domain "CocoaZenbarPlayer"): -100 for no path or no file there; -102 when the engine gives no
  // answer for the file (unreadable file, no engine, refused or timed-out query, no thumbnail).
  std::optional<pal::Dictionary> mediaInfoAtFilePath(const std::optional<std::string>& path,
                                                     std::uint64_t fieldMask,
                                                     pal::Ref<pal::Error>* error) const;
  // targetSize zero: the video's own size; expectedTime in milliseconds (0 or less: the start).
  pal::Ref<pal::Image> thumbnailAtFilePath(const std::optional<std::string>& path,
                                           pal::Size targetSize,
                                           std::int64_t expectedTime,
                                           pal::Ref<pal::Error>* error) const;
  pal::Ref<pal::Image> thumbnailAtFilePath(const std::optional<std::string>& path,
                                           pal::Ref<pal::Error>* error) const;

  // Handlers run on the decode queue.
  void requestMediaInfoAtFilePath(const std::optional<std::string>& path,
                                  std::uint64_t fieldMask,
                                  MediaInfoHandler completionHandler) const;
  void requestThumbnailAtPath(const std::optional<std::string>& path,
                              pal::Size targetSize,
                              std::int64_t expectedTime,
                              ThumbnailHandler completionHandler) const;
  void requestThumbnailAtPath(const std::optional<std::string>& path,
                              ThumbnailHandler completionHandler) const;

  std::string className() const override { return "ZNPVortaDecoder"; }
};
