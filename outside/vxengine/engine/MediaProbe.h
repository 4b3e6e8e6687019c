#pragma once
// vxengine::MediaProbe: stream record, duration and thumbnails of a local file, read with libavformat,
// libavcodec and libswscale.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "outside/vxengine/MZPlayerTypes.h"
#include "outside/vxengine/MZUnknown.h"

namespace vxengine {

struct ProbeFailure {
  std::int32_t module = 0;
  std::int32_t majorError = 0;  // VORTA_MAJOR_ERROR, 0 on success
  std::int32_t detail = 0;
};

struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // width * height * 4, rows top first
};

struct ThumbnailRequest {
  std::int64_t positionMs = 0;  // on the player's clock: from the start of the container
  int width = 0;                // 0: follow the picture or its aspect ratio
  int height = 0;
  bool fast = false;  // the key frame at or before the position, else the frame at or before it
};

// What one reading of a file tells: the stream record, the duration, the clockwise rotation of the first
// video stream's display matrix (0, 90, 180, 270) and, when asked for, a thumbnail or why there is none.
struct MediaReport {
  MZPlayer::Media_Info info{};
  std::int64_t durationMs = 0;
  std::int32_t rotation = 0;
  std::optional<RgbaImage> thumbnail;
  ProbeFailure thumbnailFailure;
};

class MediaProbe {
 public:
  // Checks that path names a readable regular file; the failure says why not.
  static ProbeFailure checkFile(const std::string& path);

  // Opens the file once for the stream record and the thumbnail. fast: read the headers with a small
  // probe size. Fails only when the file cannot be read as media; a missing thumbnail is reported in
  // the report.
  static ProbeFailure describe(const std::string& path,
                               bool fast,
                               const ThumbnailRequest* thumbnail,
                               MediaReport& report);

  // The media's length in milliseconds when its picture and sound end before the container's duration
  // (a subtitle may last past them): where they end, as their headers declare. A media-info query gives
  // the same duration. Empty when they last as long as the container, declare no end, or the file cannot
  // be read.
  static std::optional<std::int64_t> playedDurationMs(const std::string& path);

  // Where the file's data ends on the player's clock (milliseconds from the container's start): the
  // latest end (time stamp + duration) of the picture and sound packets read from about fromMs to the
  // end of the file. A whole file's last frame may last seconds (a slide show); a truncated file's data
  // stops short. Empty when the file cannot be read or positioned.
  static std::optional<std::int64_t> dataEndMs(const std::string& path, std::int64_t fromMs);

  // Fills info and the duration (milliseconds). fast: read the headers with a small probe size.
  static ProbeFailure mediaInfo(const std::string& path,
                                bool fast,
                                MZPlayer::Media_Info& info,
                                std::int64_t& durationMs);

  // The picture at positionMs (clamped into the media) as the player shows it (turned by the display
  // matrix), scaled to width x height (0 for the shown size; one of them 0 keeps the aspect ratio).
  // fast: the key frame at or before the position, else the frame at or before it.
  static ProbeFailure thumbnail(const std::string& path,
                                std::int64_t positionMs,
                                int width,
                                int height,
                                bool fast,
                                RgbaImage& image);

  // Scales packed 4-byte pixels (bgr0 when bgrx, else rgba) into an RGBA image of width x height.
  static bool scaleToRgba(const std::uint8_t* pixels,
                          int srcWidth,
                          int srcHeight,
                          int srcStride,
                          bool bgrx,
                          int width,
                          int height,
                          RgbaImage& image);

  // The output size for a source size and a requested size (0 = follow the source or its aspect ratio).
  static void fitSize(int srcWidth, int srcHeight, int& width, int& height);
};

}  // namespace vxengine
