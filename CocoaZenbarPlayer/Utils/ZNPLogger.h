#pragma once
// ZNPLogger: the player core's only way to write log lines. A line goes to the delegate, or to the console
// (standard error) as "[file function(line)]: message" when there is none. Use ZNP_LOG at call sites.

#include <memory>
#include <mutex>
#include <string>

#include "CocoaZenbarPlayer/Utils/BKRLayoutLogContext.h"
#include "CocoaZenbarPlayer/Utils/ZNPLoggerDelegate.h"
#include "pal/foundation/Object.h"

// Log levels are cumulative masks.
enum ZNPLogLevel : unsigned {
  ZNPLogLevelError = 1,
  ZNPLogLevelWarning = 3,
  ZNPLogLevelInfo = 7,
  ZNPLogLevelDebug = 15,
};

class ZNPLogger : public pal::Object {
 public:
  ZNPLogger() = default;

  // The process-wide logger every player-core line goes through.
  static ZNPLogger& defaultLogger();
  // A second process-wide logger; nothing logs through it today.
  static ZNPLogger& innerSdkLogger();

  // Hands the message to the delegate, or writes it to the console.
  void logWithContext(const BKRLayoutLogContext& context, unsigned level, const std::string& message);

  pal::Ref<ZNPLoggerDelegate> delegate() const;
  // Held weakly.
  void setDelegate(const pal::Ref<ZNPLoggerDelegate>& delegate);

  // The console line for a context and message (what the logger writes without a delegate).
  static std::string consoleLine(const BKRLayoutLogContext& context, const std::string& message);

 private:
  friend class ZNPLoggerDelegate;
  void writeToConsole(const BKRLayoutLogContext& context, const std::string& message);

  mutable std::mutex mutex_;
  pal::Weak<ZNPLoggerDelegate> delegate_;
};

// Logs one line through the default logger with the call site's file, function, line and the current time.
#define ZNP_LOG(level, message)              \
  ZNPLogger::defaultLogger().logWithContext( \
      BKRLayoutLogContext(__FILE__, __PRETTY_FUNCTION__, __LINE__, pal::Date::now()), (level), (message))
