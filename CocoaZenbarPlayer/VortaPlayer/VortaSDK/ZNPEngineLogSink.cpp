/*
 * Forwards engine log lines to the player core's default logger. DoLog maps the level and builds
 * the text with two static helpers; the sink keeps no state of its own between lines.
 */
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPEngineLogSink.h"


#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "pal/foundation/StringUtils.h"

namespace {

// Engine text to a string; no text gives the empty string.
std::string fromWide(const char32_t* text) {
  return text ? pal::utf8FromUtf32(text) : std::string();
}

}  // namespace

ZNPEngineLogSink* ZNPEngineLogSink::create() {
  return new ZNPEngineLogSink();
}

bool ZNPEngineLogSink::IsDoLog(std::int32_t) {
  return true;
}

unsigned ZNPEngineLogSink::loggerLevelForEngineLevel(std::int32_t level) {
  switch (level) {
    case MZPlayer::LOG_LEVEL_INFO:
      return ZNPLogLevelInfo;
    case MZPlayer::LOG_LEVEL_WARNING:
      return ZNPLogLevelWarning;
    case MZPlayer::LOG_LEVEL_ERROR:
      return ZNPLogLevelError;
    // An unknown level is not dropped but logged as info; its number can still be read in the text
    // from lineText.
    default:
      return ZNPLogLevelInfo;
  }
}

std::string ZNPEngineLogSink::lineText(std::int32_t level,
                                       const char32_t* file,
                                       std::int32_t line,
                                       const char32_t* function,
                                       const char32_t* message) {
  std::string fileName = fromWide(file);
  // "/a/b/Foo.cpp" becomes "Foo.cpp", and a name without a slash stays whole.
  if (const auto slash = fileName.rfind('/'); slash != std::string::npos)
    fileName = fileName.substr(slash + 1);
  return "[level = " + std::to_string(level) + "]" + fileName + ":" + std::to_string(line) + " " +
         fromWide(function) + " " + fromWide(message);
}

void ZNPEngineLogSink::DoLog(std::int32_t level,
                             const char32_t* file,
                             std::int32_t line,
                             const char32_t* function,
                             const char32_t* message) {
  // The context names this sink's own file and line and the present time; the engine's place in
  // its source appears only in the text.
  ZNPLogger::defaultLogger().logWithContext(
      BKRLayoutLogContext(__FILE__, "DoLog", __LINE__, pal::Date::now()), loggerLevelForEngineLevel(level),
      lineText(level, file, line, function, message));
}
