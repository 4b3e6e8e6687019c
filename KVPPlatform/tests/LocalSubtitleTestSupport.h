#pragma once
// Helpers shared by the subtitle and effects-panel tests: a playlist entry made current on a scripted
// player, subtitle files in a temporary folder, the log lines written meanwhile, and the main queue
// drained.

#include <spdlog/sinks/ostream_sink.h>

#include <sstream>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/URL.h"

namespace platformtest {

// Collects every log line written while it lives.
class LogLines {
 public:
  LogLines() : sink_(std::make_shared<spdlog::sinks::ostream_sink_mt>(stream_)) { MZRLog::addLogger(sink_); }
  ~LogLines() { MZRLog::removeLogger(sink_); }
  LogLines(const LogLines&) = delete;
  LogLines& operator=(const LogLines&) = delete;
  std::string text() const { return stream_.str(); }
  bool contains(const std::string& part) const { return text().find(part) != std::string::npos; }

 private:
  std::ostringstream stream_;
  std::shared_ptr<spdlog::sinks::ostream_sink_mt> sink_;
};

// Makes an entry for the media path and loads it, so it is the controller's current entry; the load
// action is cleared from the player's record.
inline pal::Ref<ZNPPlayerItem> loadEntry(ScriptedStack& stack, const std::string& mediaPath) {
  auto entry = ZNPPlayerItem::playerItemWithMediaItem(
      ZNPMediaItem::mediaItemWithURL(pal::URL::fileURLWithPath(mediaPath, false)));
  stack.controller->loadPlayerItem(entry);
  stack.player->clearActions();
  return entry;
}

}  // namespace platformtest
