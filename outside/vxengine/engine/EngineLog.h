#pragma once
// vxengine::EngineLog: the engine's log lines, handed to the host's log sink with the engine's levels.

#include <cstdint>
#include <string>

#include "outside/vxengine/MZPlayerInterfaces.h"

namespace vxengine {

class EngineLog {
 public:
  // Replaces the sink (adding a reference to the new one, releasing the old one); null removes it.
  static void setSink(MZPlayer::ILogSink* sink);
  // Writes one line to the sink when there is one and it wants the level.
  static void write(std::int32_t level,
                    const char* file,
                    int line,
                    const char* function,
                    const std::string& message);
};

}  // namespace vxengine

#define VX_LOG(level, message) ::vxengine::EngineLog::write((level), __FILE__, __LINE__, __func__, (message))
