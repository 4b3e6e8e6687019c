#pragma once
// vxengine::MediaProbe: stream record, duration and thumbnails of a local file, read with libavformat,
// libavcodec and libswscale.

#include <cstdint>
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

class MediaProbe {
 public:
  // Checks that path names a readable regular file; the failure says why not.
  static ProbeFailure checkFile(const std::string& path);

  // Fills info and the duration (milliseconds). fast: read the headers with a small probe size.
  static ProbeFailure mediaInfo(const std::string& path,
                                bool fast,
                                MZPlayer::Media_Info& info,
                                std::int64_t& durationMs);

  // The picture at positionMs (clamped into the media), scaled to width x height (0 for the video's own
  // size; one of them 0 keeps the aspect ratio). fast: the key frame at or before the position.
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
