#pragma once
// vxengine::MediaInfoAttributes: the options of one media-info query.

#include <cstdint>
#include <mutex>

#include "outside/vxengine/ComObject.h"

namespace vxengine {

struct MediaInfoOptions {
  bool infoFast = false;
  bool captureFast = false;
  bool captureAsked = false;  // any capture option was set: the query also makes a thumbnail
  std::int32_t capturePositionMs = 0;
  std::int32_t captureWidth = 0;
  std::int32_t captureHeight = 0;
};

class MediaInfoAttributes : public ComObject<MZPlayer::IMediaInfoAttributes> {
 public:
  MZC::HRESULT SetBool(const MZC::GUID& option, bool value) override;
  // Position, width and height must not be negative.
  MZC::HRESULT SetInt32(const MZC::GUID& option, std::int32_t value) override;

  MediaInfoOptions options() const;

 private:
  mutable std::mutex mutex_;
  MediaInfoOptions options_;
};

}  // namespace vxengine
