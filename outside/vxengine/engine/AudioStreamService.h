#pragma once
// vxengine::AudioStreamService: the audio tracks of the open media and the switch between them.

#include <memory>
#include <string>

#include "outside/vxengine/ComObject.h"

namespace vxengine {

class PlayerCore;

class AudioStreamService : public ComObject<MZPlayer::IPlayerChangeAudioSteam> {
 public:
  explicit AudioStreamService(std::shared_ptr<PlayerCore> core) : core_(std::move(core)) {}

  MZC::HRESULT GetAudioStreamCount(std::int32_t* count) override;
  MZC::HRESULT GetAudioStreamDescription(std::int32_t index, const char32_t** description) override;
  MZC::HRESULT SetAudioStream(std::int32_t index) override;
  std::int32_t GetCurrentAudioStream() override;

 private:
  std::shared_ptr<PlayerCore> core_;
  std::u32string description_;
};

}  // namespace vxengine
