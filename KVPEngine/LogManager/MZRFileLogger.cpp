/*
 * Writes formatted messages to the current file and replaces that file when it is too old or too
 * large. sink_it_ formats first, checks the age before writing and the size after it. The base
 * sink's mutex_ guards settings and file state: setters and queries take it themselves, while
 * sink_it_ and flush_ are called with it held.
 */
#include "KVPEngine/LogManager/MZRFileLogger.h"

#include <atomic>
#include <cstring>

MZRFileLogger::MZRFileLogger(pal::Ref<MZRRollingFileManager> manager) : manager_(std::move(manager)) {}

MZRFileLogger::~MZRFileLogger() = default;

void MZRFileLogger::setRollingFrequency(pal::Clock::Duration frequency) {
  std::lock_guard lock(mutex_);
  rollingFrequency_ = frequency;
}

void MZRFileLogger::setMaximumFileSize(std::uint64_t bytes) {
  std::lock_guard lock(mutex_);
  maximumFileSize_ = bytes;
}

void MZRFileLogger::setLogFormatter(pal::Ref<MZRLogFormatter> formatter) {
  std::lock_guard lock(mutex_);
  formatter_ = std::move(formatter);
}

namespace {
// Two buffers in turn, so that a reader never sees one being rewritten unless two files open while it reads.
char openedPaths[2][4096];
std::atomic<const char*> lastOpened{""};
std::atomic<int> nextBuffer{0};

void rememberOpenedPath(const std::string& path) {
  // The terminator needs a byte too, so 4095 characters is the longest path that fits; for a
  // longer one the previous path stays.
  if (path.size() >= sizeof(openedPaths[0])) {
    return;
  }
  // fetch_xor returns the old value, so the index runs 0, 1, 0, 1.
  char* buffer = openedPaths[nextBuffer.fetch_xor(1) & 1];
  std::memcpy(buffer, path.c_str(), path.size() + 1);
  // Published after the text and its terminator are in place.
  lastOpened.store(buffer);
}
}  // namespace

const char* MZRFileLogger::lastOpenedFilePath() {
  return lastOpened.load();
}

std::optional<std::filesystem::path> MZRFileLogger::currentLogFilePath() {
  std::lock_guard lock(mutex_);
  return path_;
}

void MZRFileLogger::rollLogFile() {
  std::lock_guard lock(mutex_);
  closeFile();
}

void MZRFileLogger::closeFile() {
  file_.reset();
  path_.reset();
  size_ = 0;
}

bool MZRFileLogger::openNewFile() {
  // Closing first means that a failure below leaves no file open, and the next message tries
  // again.
  closeFile();
  pal::Ref<pal::Error> error;
  auto path = manager_->createNewLogFile(&error);
  if (!path) {
    std::fprintf(stderr, "Cannot create a log file in %s: %s\n", manager_->logsDirectory().c_str(),
                 error ? error->description().c_str() : "unknown error");
    return false;
  }
  file_.reset(std::fopen(path->c_str(), "ae"));
  if (!file_) {
    return false;
  }
  path_ = std::move(path);
  rememberOpenedPath(path_->string());
  openedAt_ = pal::Clock::current().now();
  return true;
}

void MZRFileLogger::sink_it_(const spdlog::details::log_msg& message) {
  std::optional<std::string> line;
  if (formatter_) {
    line = formatter_->formatLogMessage(MZRLogMessage::fromSpdlog(message));
  } else {
    line.emplace(message.payload.data(), message.payload.size());
  }
  // A dropped message leaves before the age check, so it never causes a new file.
  if (!line) {
    return;
  }
  line->push_back('\n');
  const bool tooOld =
      file_ && rollingFrequency_.count() > 0 && pal::Clock::current().now() - openedAt_ >= rollingFrequency_;
  if ((!file_ || tooOld) && !openNewFile()) {
    return;
  }
  if (std::fwrite(line->data(), 1, line->size(), file_.get()) == line->size()) {
    std::fflush(file_.get());
    size_ += line->size();
  }
  // Checked after the write, so a file may pass the limit by part of its last line: with a limit
  // of 1000, a file of 990 bytes takes a 50-byte line and closes at 1040.
  if (maximumFileSize_ > 0 && size_ >= maximumFileSize_) {
    closeFile();
  }
}

void MZRFileLogger::flush_() {
  if (file_) {
    std::fflush(file_.get());
  }
}
