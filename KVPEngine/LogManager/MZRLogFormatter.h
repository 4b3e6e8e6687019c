#pragma once
// MZRLogFormatter: the line layout of the console and file loggers, and the filter that keeps a module's
// lines in its own files. A formatter without a module takes untagged lines: "<time> <file>:<line> <text>";
// a module formatter takes lines tagged with its module name: "<time> <text>". The time is
// "yyyy-MM-dd HH:mm:ss.SSS" in the local zone (or the zone given).

#include <memory>
#include <optional>
#include <string>

#include <spdlog/formatter.h>

#include "KVPEngine/LogManager/MZRLogMessage.h"
#include "pal/foundation/DateFormatter.h"
#include "pal/foundation/Object.h"

class MZRLogFormatter : public pal::Object {
 public:
  static constexpr const char* kTimePattern = "yyyy-MM-dd HH:mm:ss.SSS";

  explicit MZRLogFormatter(std::optional<std::string> moduleName = std::nullopt,
                           pal::TimeZone zone = pal::TimeZone::local());

  // The line, or nothing when the message belongs elsewhere (its tag differs from the module name).
  std::optional<std::string> formatLogMessage(const MZRLogMessage& message) const;

  const std::optional<std::string>& moduleName() const { return moduleName_; }
  const pal::DateFormatter& formatter() const { return formatter_; }

  std::string className() const override { return "MZRLogFormatter"; }

 private:
  const std::optional<std::string> moduleName_;
  const pal::DateFormatter formatter_;
};

// Lets an spdlog sink (the console logger) write through an MZRLogFormatter: a dropped message writes
// nothing; a kept one writes the line and a newline.
class MZRSpdlogFormatter : public spdlog::formatter {
 public:
  explicit MZRSpdlogFormatter(pal::Ref<MZRLogFormatter> formatter) : formatter_(std::move(formatter)) {}
  void format(const spdlog::details::log_msg& message, spdlog::memory_buf_t& dest) override;
  std::unique_ptr<spdlog::formatter> clone() const override;

 private:
  pal::Ref<MZRLogFormatter> formatter_;
};
