/*
 * Builds each log line in a stack buffer and hands it to write(2) directly, bypassing stdio and
 * its locks; the public methods differ only in the level and tag they pass to one shared helper.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSignalLog.h"

#include <unistd.h>

#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashText.h"

namespace {

void emit(int level, std::string_view tag, std::string_view message) {
  // Level 0 skips the gate without asking VynLog, which is how plain() gets through at any
  // setting; a warning (3) is dropped when the level is 2.
  if (level > 0 && VynLog::level() < level) {
    return;
  }
  char buffer[2048];
  VynCrashText text(buffer, sizeof(buffer));
  text.add(tag).add(message).add('\n');
  // Best effort: a failed or short write is not retried, so the handler moves on.
  ssize_t ignored = write(STDERR_FILENO, text.data(), text.size());
  (void)ignored;
}

}  // namespace

void VynSignalLog::info(std::string_view message) {
  emit(VynLog::kInfoLevel, "<INFO> <VYN> ", message);
}

void VynSignalLog::warn(std::string_view message) {
  emit(VynLog::kWarnLevel, "<WARN> <VYN> ", message);
}

void VynSignalLog::error(std::string_view message) {
  emit(VynLog::kErrorLevel, "<ERROR> <VYN> ", message);
}

void VynSignalLog::plain(std::string_view message) {
  emit(0, "", message);
}
