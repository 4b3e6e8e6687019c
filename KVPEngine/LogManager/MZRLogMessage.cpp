/*
 * Converts an spdlog record into the message type the formatters use. The record has views and raw
 * pointers, so its text is copied and the result can outlive it.
 */
#include "KVPEngine/LogManager/MZRLogMessage.h"

#include <chrono>

#include "pal/foundation/StringUtils.h"

namespace {

MZRLogLevel levelFromSpdlog(spdlog::level::level_enum level) {
  switch (level) {
    case spdlog::level::critical:
    case spdlog::level::err:
      return MZRLogLevel::Error;
    case spdlog::level::warn:
      return MZRLogLevel::Warning;
    case spdlog::level::info:
      return MZRLogLevel::Info;
    case spdlog::level::debug:
      return MZRLogLevel::Debug;
    // Trace arrives here, which is what MZRLog::spdlogLevel makes of Verbose.
    default:
      return MZRLogLevel::Verbose;
  }
}

}  // namespace

MZRLogMessage MZRLogMessage::fromSpdlog(const spdlog::details::log_msg& message) {
  MZRLogMessage result;
  result.level = levelFromSpdlog(message.level);
  result.message.assign(message.payload.data(), message.payload.size());
  if (message.logger_name.size() > 0) {
    result.tag = std::string(message.logger_name.data(), message.logger_name.size());
  }
  // Null when the record has no source location; "src/net/Peer.cpp" becomes "Peer".
  if (message.source.filename) {
    result.fileName = pal::stringByDeletingPathExtension(pal::lastPathComponent(message.source.filename));
  }
  if (message.source.funcname) {
    result.function = message.source.funcname;
  }
  // A negative line number would wrap to a huge unsigned value, so it becomes 0.
  result.line = message.source.line > 0 ? static_cast<unsigned long>(message.source.line) : 0;
  const auto sinceEpoch = message.time.time_since_epoch();
  // Fractional seconds keep the milliseconds: 1500 ms is 1.5.
  result.timestamp.secondsSince1970 = std::chrono::duration<double>(sinceEpoch).count();
  return result;
}
