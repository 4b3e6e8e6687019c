#pragma once
// MZRLogMessage: one log line as the formatters see it: level, text, optional tag (module name), source
// file name (without folder or extension), function, line and time stamp.

#include <optional>
#include <string>

#include <spdlog/details/log_msg.h>

#include "KVPEngine/LogManager/MZRLog.h"
#include "pal/foundation/Value.h"

struct MZRLogMessage {
  MZRLogLevel level = MZRLogLevel::Info;
  std::string message;
  std::optional<std::string> tag;
  std::string fileName;
  std::string function;
  unsigned long line = 0;
  pal::Date timestamp;

  // From spdlog's record: the logger name is the tag (none when empty).
  static MZRLogMessage fromSpdlog(const spdlog::details::log_msg& message);
};
