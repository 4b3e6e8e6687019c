#pragma once
// MZRFileLogger: the file logger, an spdlog sink that writes formatted lines into the current file of its
// rolling file manager and starts a new file when the current one reaches the size limit or the age limit
// (measured on the dispatch clock, so tests move it with a manual clock). Each logger starts a new file on
// its first line; every line is flushed as it is written.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>

#include <spdlog/sinks/base_sink.h>

#include "KVPEngine/LogManager/MZRLogFormatter.h"
#include "KVPEngine/LogManager/MZRRollingFileManager.h"
#include "pal/dispatch/Clock.h"

class MZRFileLogger : public spdlog::sinks::base_sink<std::mutex> {
 public:
  explicit MZRFileLogger(pal::Ref<MZRRollingFileManager> manager);
  ~MZRFileLogger() override;

  const pal::Ref<MZRRollingFileManager>& logFileManager() const { return manager_; }

  // Zero turns the limit off.
  void setRollingFrequency(pal::Clock::Duration frequency);
  void setMaximumFileSize(std::uint64_t bytes);
  // Without a formatter lines are written as their text alone.
  void setLogFormatter(pal::Ref<MZRLogFormatter> formatter);

  // The file lines go to now; nothing before the first line or after a roll.
  std::optional<std::filesystem::path> currentLogFilePath();
  // Closes the current file; the next line starts a new one.
  void rollLogFile();
  // The path of the file any file logger opened last, readable without a lock or an allocation (for code
  // that runs while the program is crashing); empty before the first file. The text stays valid for the
  // life of the process; it changes only when a logger opens another file.
  static const char* lastOpenedFilePath();

 protected:
  void sink_it_(const spdlog::details::log_msg& message) override;
  void flush_() override;

 private:
  struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
  };

  bool openNewFile();  // with the sink's mutex held
  void closeFile();    // with the sink's mutex held

  const pal::Ref<MZRRollingFileManager> manager_;
  pal::Clock::Duration rollingFrequency_ = std::chrono::hours(24);
  std::uint64_t maximumFileSize_ = 1024 * 1024;
  pal::Ref<MZRLogFormatter> formatter_;
  std::unique_ptr<std::FILE, FileCloser> file_;
  std::optional<std::filesystem::path> path_;
  std::uint64_t size_ = 0;
  pal::Clock::TimePoint openedAt_{};
};
