/*
 * Collects query options under a mutex and hands them out as one copy. Accepting a capture option
 * also marks a thumbnail as wanted, and no setter clears that mark.
 */
#include "outside/vxengine/engine/MediaInfoAttributes.h"

namespace vxengine {

MZC::HRESULT MediaInfoAttributes::SetBool(const MZC::GUID& option, bool value) {
  std::lock_guard lock(mutex_);
  if (option == MZPlayer::MEDIAINFO_OPTION_GET_INFO_FAST) {
    options_.infoFast = value;
  } else if (option == MZPlayer::MEDIAINFO_OPTION_BOOL_CAPTURE_FAST) {
    options_.captureFast = value;
    // Passing false still asks for a thumbnail.
    options_.captureAsked = true;
  } else {
    return MZC::MZ_E_INVALIDARG;
  }
  return MZC::MZ_OK;
}

MZC::HRESULT MediaInfoAttributes::SetInt32(const MZC::GUID& option, std::int32_t value) {
  if (value < 0)
    return MZC::MZ_E_INVALIDARG;
  std::lock_guard lock(mutex_);
  if (option == MZPlayer::MEDIAINFO_OPTION_INT32_CAPTURE_POSITION_MS) {
    options_.capturePositionMs = value;
  } else if (option == MZPlayer::MEDIAINFO_OPTION_INT32_CAPTURE_OUT_WIDTH) {
    options_.captureWidth = value;
  } else if (option == MZPlayer::MEDIAINFO_OPTION_INT32_CAPTURE_OUT_HEIGHT) {
    options_.captureHeight = value;
  } else {
    return MZC::MZ_E_INVALIDARG;
  }
  options_.captureAsked = true;
  return MZC::MZ_OK;
}

// The copy is taken when a query begins, so later setter calls do not alter a query already
// queued.
MediaInfoOptions MediaInfoAttributes::options() const {
  std::lock_guard lock(mutex_);
  return options_;
}

}  // namespace vxengine
