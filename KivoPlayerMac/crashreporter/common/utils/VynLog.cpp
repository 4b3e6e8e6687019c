/*
 * Filters tagged messages by an atomic level, then passes each finished line to one shared exit,
 * which writes it to the installed sink or to standard error.
 */
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace {

std::atomic<int> gLevel{0};

std::mutex& sinkMutex() {
  static std::mutex mutex;
  return mutex;
}

VynLog::Sink& sink() {
  static VynLog::Sink current;
  return current;
}

void emit(const std::string& line) {
  // Held through the sink call, so lines never interleave. The mutex is not recursive: a sink must
  // not log or call setSink itself.
  std::lock_guard lock(sinkMutex());
  if (sink()) {
    sink()(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}

}  // namespace

void VynLog::setLevel(int level) {
  gLevel.store(level);
}

int VynLog::level() {
  return gLevel.load();
}

void VynLog::error(const std::string& message) {
  if (level() >= kErrorLevel) {
    emit("<ERROR> <VYN> " + message);
  }
}

void VynLog::warn(const std::string& message) {
  if (level() >= kWarnLevel) {
    emit("<WARN> <VYN> " + message);
  }
}

void VynLog::info(const std::string& message) {
  if (level() >= kInfoLevel) {
    emit("<INFO> <VYN> " + message);
  }
}

void VynLog::plain(const std::string& message) {
  emit(message);
}

void VynLog::setSink(Sink newSink) {
  std::lock_guard lock(sinkMutex());
  sink() = std::move(newSink);
}
