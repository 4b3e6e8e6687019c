#pragma once
// MZRLog: the services' logging front end over spdlog. Lines go to the registered loggers (spdlog sinks:
// the console logger and file loggers), in order of registration; a tag (a module name such as "P2P")
// travels as the spdlog logger name, and an untagged line has none. With no logger registered, lines go
// to standard error, and the latest of them are kept until a logger set up later takes them
// (writeHeldLines), so that the log files also hold what the launch wrote before they existed.

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// Declared, not included: this header is in most of the tree, and spdlog with its formatting library
// costs seconds of compile time in each file. Code that makes or writes to a logger includes
// <spdlog/sinks/sink.h> itself.
namespace spdlog {
namespace sinks {
class sink;
}
namespace level {
enum level_enum : int;
}
}  // namespace spdlog

enum class MZRLogLevel { Error, Warning, Info, Debug, Verbose };

namespace MZRLog {

using Logger = std::shared_ptr<spdlog::sinks::sink>;

void addLogger(const Logger& logger);
void removeLogger(const Logger& logger);
void removeAllLoggers();
std::vector<Logger> allLoggers();

// The most lines kept while no logger is registered; older ones are dropped first.
inline constexpr std::size_t kHeldLineLimit = 1000;

// Writes the lines logged while no logger was registered to the logger, with their own times, and forgets
// them (they were on standard error already, so only the loggers set up after them need them).
void writeHeldLines(const Logger& logger);
// How many lines are kept now.
std::size_t heldLineCount();

// Writes one line to every registered logger. Lines are written before this returns.
void log(MZRLogLevel level,
         const std::string& text,
         const char* file,
         int line,
         const char* function,
         const std::optional<std::string>& tag = std::nullopt);

spdlog::level::level_enum spdlogLevel(MZRLogLevel level);

}  // namespace MZRLog

#define MZR_LOG(level, text) MZRLog::log((level), (text), __FILE__, __LINE__, __func__)
#define MZR_LOG_ERROR(text) MZR_LOG(MZRLogLevel::Error, text)
#define MZR_LOG_WARN(text) MZR_LOG(MZRLogLevel::Warning, text)
#define MZR_LOG_INFO(text) MZR_LOG(MZRLogLevel::Info, text)
#define MZR_LOG_DEBUG(text) MZR_LOG(MZRLogLevel::Debug, text)
