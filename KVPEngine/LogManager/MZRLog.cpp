/*
 * Passes log lines to the registered sinks, or holds them while there are none. One process-wide
 * registry keeps both the sinks and the held lines under a single mutex, which is released before
 * any sink is written to. Registering a logger does not replay the held lines; that takes a call
 * to writeHeldLines.
 */
#include "KVPEngine/LogManager/MZRLog.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

#include <spdlog/details/log_msg.h>
#include <spdlog/sinks/sink.h>

namespace MZRLog {

namespace {

// A line logged before any logger existed.
struct HeldLine {
  MZRLogLevel level;
  // Text and tag are owned copies, because an spdlog message only has views of them and the
  // caller's strings are gone by the time the line is replayed.
  std::string text;
  spdlog::source_loc location;  // the file and function names are literals of the program
  std::string tag;
  spdlog::log_clock::time_point time;
};

struct Registry {
  std::mutex mutex;
  std::vector<Logger> loggers;
  std::deque<HeldLine> held;
};

Registry& registry() {
  static Registry* instance = new Registry();  // lives to the end of the process, past static teardown
  return *instance;
}

}  // namespace

void addLogger(const Logger& logger) {
  if (!logger) {
    return;
  }
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  // Compared by pointer; a sink registered twice would write every line twice.
  if (std::find(r.loggers.begin(), r.loggers.end(), logger) == r.loggers.end()) {
    r.loggers.push_back(logger);
  }
}

void removeLogger(const Logger& logger) {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  std::erase(r.loggers, logger);
}

void removeAllLoggers() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  r.loggers.clear();
}

std::vector<Logger> allLoggers() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.loggers;
}

void writeHeldLines(const Logger& logger) {
  std::deque<HeldLine> held;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    // The swap empties the queue in one step and lets the writing below run without the registry's
    // mutex, so a sink that logs in turn does not deadlock on it.
    held.swap(r.held);
  }
  // The queue is already taken here, so a null logger discards the held lines.
  if (!logger) {
    return;
  }
  for (const HeldLine& line : held) {
    const spdlog::details::log_msg message(line.time, line.location, line.tag, spdlogLevel(line.level),
                                           spdlog::string_view_t(line.text.data(), line.text.size()));
    // The level check belongs to the caller: a sink's log() does not test its own level.
    if (logger->should_log(message.level)) {
      logger->log(message);
    }
  }
  logger->flush();
}

std::size_t heldLineCount() {
  auto& r = registry();
  std::lock_guard lock(r.mutex);
  return r.held.size();
}

spdlog::level::level_enum spdlogLevel(MZRLogLevel level) {
  switch (level) {
    case MZRLogLevel::Error:
      return spdlog::level::err;
    case MZRLogLevel::Warning:
      return spdlog::level::warn;
    case MZRLogLevel::Info:
      return spdlog::level::info;
    case MZRLogLevel::Debug:
      return spdlog::level::debug;
    case MZRLogLevel::Verbose:
      return spdlog::level::trace;
  }
  // Reached only for a value outside the enumeration.
  return spdlog::level::info;
}

void log(MZRLogLevel level,
         const std::string& text,
         const char* file,
         int line,
         const char* function,
         const std::optional<std::string>& tag) {
  // Needs to be a named variable, since the message below keeps a view of it and not a copy.
  const std::string loggerName = tag.value_or("");
  spdlog::details::log_msg message(spdlog::source_loc{file, line, function}, loggerName, spdlogLevel(level),
                                   spdlog::string_view_t(text.data(), text.size()));
  std::vector<Logger> loggers;
  {
    auto& r = registry();
    std::lock_guard lock(r.mutex);
    loggers = r.loggers;
    if (loggers.empty()) {
      // With 1000 lines held, the oldest goes before the new one is added, so the queue stays at
      // 1000.
      if (r.held.size() >= kHeldLineLimit) {
        r.held.pop_front();
      }
      r.held.push_back(HeldLine{level, text, message.source, loggerName, message.time});
    }
  }
  if (loggers.empty()) {
    std::fprintf(stderr, "%s\n", text.c_str());
    return;
  }
  // This walks a copy of the list: a logger removed meanwhile may still get this line, and the
  // shared pointer keeps it alive until then.
  for (const auto& logger : loggers) {
    if (logger->should_log(message.level)) {
      logger->log(message);
    }
  }
}

}  // namespace MZRLog
