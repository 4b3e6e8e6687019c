#pragma once
// ZNPEngineLogSink: the player core's sink for the playback engine's own log lines; each line is written
// through the player core's default logger with the engine's level mapped to a logger level.

#include <cstdint>
#include <string>

#include "outside/vxengine/ComObject.h"

class ZNPEngineLogSink final : public vxengine::ComObject<MZPlayer::ILogSink> {
 public:
  // A new sink with one reference, the creator's.
  static ZNPEngineLogSink* create();

  // Every level is accepted; filtering is the logger delegate's.
  bool IsDoLog(std::int32_t level) override;
  void DoLog(std::int32_t level,
             const char32_t* file,
             std::int32_t line,
             const char32_t* function,
             const char32_t* message) override;

  // Engine levels 1, 2, 4 become logger levels 7 (info), 3 (warning), 1 (error); any other becomes 7.
  static unsigned loggerLevelForEngineLevel(std::int32_t level);
  // "[level = <engine level>]<last path component of file>:<line> <function> <message>"
  static std::string lineText(std::int32_t level,
                              const char32_t* file,
                              std::int32_t line,
                              const char32_t* function,
                              const char32_t* message);

 private:
  ZNPEngineLogSink() = default;
  ~ZNPEngineLogSink() override = default;
};
