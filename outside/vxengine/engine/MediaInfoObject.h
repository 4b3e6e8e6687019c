#pragma once
// vxengine::MediaInfoObject: the answer of a media-info query: stream record, duration and, when asked
// for, one thumbnail.

#include <cstdint>
#include <optional>

#include "outside/vxengine/ComObject.h"
#include "outside/vxengine/engine/MediaProbe.h"

namespace vxengine {

class MediaInfoObject : public ComObject<MZPlayer::IMediaInfo> {
 public:
  explicit MediaInfoObject(MediaReport report);

  MZC::HRESULT CheckCapture() override;
  MZC::HRESULT GetCapture(const MZPlayer::CAPTURE_HEADER** header, const std::uint8_t** pixels) override;
  MZC::HRESULT GetMediaInfo(MZPlayer::Media_Info* info) override;
  MZC::HRESULT GetDuration(std::int64_t* milliseconds) override;
  MZC::HRESULT GetRotation(std::int32_t* degrees) override;

 private:
  MZPlayer::Media_Info info_;
  std::int64_t durationMs_;
  std::int32_t rotation_;
  std::optional<RgbaImage> thumbnail_;
  MZPlayer::CAPTURE_HEADER header_{};
};

}  // namespace vxengine
