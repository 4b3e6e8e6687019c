#pragma once
// vxengine::EngineSettings: process-wide choices of the engine that the host or a test makes before
// players are created. Read from the environment on first use; a setter overrides it.

#include <chrono>
#include <string>

namespace vxengine {

class EngineSettings {
 public:
  // libmpv's audio output driver; empty for libmpv's automatic choice (PipeWire, PulseAudio, ALSA, ...),
  // which falls back to silence when there is no device. Environment: PLAYER_AUDIO_OUTPUT.
  static std::string audioOutput();
  static void setAudioOutput(std::string driver);

  // How long an open may take to reach the prepared status before it ends with an error event.
  // Environment: PLAYER_OPEN_TIMEOUT_MS.
  static std::chrono::milliseconds openTimeout();
  static void setOpenTimeout(std::chrono::milliseconds timeout);

  static constexpr const char* kAudioOutputVariable = "PLAYER_AUDIO_OUTPUT";
  static constexpr const char* kOpenTimeoutVariable = "PLAYER_OPEN_TIMEOUT_MS";
  static constexpr std::chrono::milliseconds kDefaultOpenTimeout{20000};
};

}  // namespace vxengine
