/*
 * Takes over a finished probe report and answers the getters from it. Its values stay fixed after
 * construction, so the getters need no lock.
 */
#include "outside/vxengine/engine/MediaInfoObject.h"

namespace vxengine {

MediaInfoObject::MediaInfoObject(MediaReport report)
    : info_(report.info),
      durationMs_(report.durationMs),
      rotation_(report.rotation),
      thumbnail_(std::move(report.thumbnail)) {
  if (thumbnail_) {
    header_.size = sizeof(MZPlayer::CAPTURE_HEADER);
    header_.width = thumbnail_->width;
    // Negative height is the bitmap convention for rows stored top first: a 1280x720 thumbnail
    // gets -720, with a sizeImage of 1280 * 720 * 4 = 3686400 bytes.
    header_.height = -static_cast<std::int64_t>(thumbnail_->height);
    header_.planes = 1;
    header_.bitCount = 32;
    header_.sizeImage = thumbnail_->pixels.size();
  }
}

MZC::HRESULT MediaInfoObject::CheckCapture() {
  return thumbnail_ ? MZC::MZ_OK : MZC::MZ_E_FAIL;
}

// Hands out pointers into this object, not copies, so the caller must hold a reference while using
// them. Without a thumbnail both are null.
MZC::HRESULT MediaInfoObject::GetCapture(const MZPlayer::CAPTURE_HEADER** header,
                                         const std::uint8_t** pixels) {
  if (!header || !pixels)
    return MZC::MZ_E_POINTER;
  *header = nullptr;
  *pixels = nullptr;
  if (!thumbnail_)
    return MZC::MZ_E_FAIL;
  *header = &header_;
  *pixels = thumbnail_->pixels.data();
  return MZC::MZ_OK;
}

MZC::HRESULT MediaInfoObject::GetMediaInfo(MZPlayer::Media_Info* info) {
  if (!info)
    return MZC::MZ_E_POINTER;
  *info = info_;
  return MZC::MZ_OK;
}

MZC::HRESULT MediaInfoObject::GetDuration(std::int64_t* milliseconds) {
  if (!milliseconds)
    return MZC::MZ_E_POINTER;
  *milliseconds = durationMs_;
  return MZC::MZ_OK;
}

MZC::HRESULT MediaInfoObject::GetRotation(std::int32_t* degrees) {
  if (!degrees)
    return MZC::MZ_E_POINTER;
  *degrees = rotation_;
  return MZC::MZ_OK;
}

}  // namespace vxengine
