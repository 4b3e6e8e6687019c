/*
 * Routes each log line to the delegate or, failing that, to standard error. The two loggers are
 * separate objects, each with its own delegate and mutex.
 */
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "pal/foundation/NoDestructor.h"

#include <cstdio>

// The loggers are never destroyed: the engine's threads and background queues may log while the process
// exits.
ZNPLogger& ZNPLogger::defaultLogger() {
  static pal::NoDestructor<ZNPLogger> logger;
  return logger.get();
}

ZNPLogger& ZNPLogger::innerSdkLogger() {
  static pal::NoDestructor<ZNPLogger> logger;
  return logger.get();
}

void ZNPLogger::logWithContext(const BKRLayoutLogContext& context,
                               unsigned level,
                               const std::string& message) {
  // delegate() releases the mutex before the call is made, so a delegate that logs or sets a new
  // delegate does not deadlock on it.
  if (auto delegate = this->delegate()) {
    delegate->didReceiveLogMessage(*this, message, level, context);
    return;
  }
  writeToConsole(context, message);
}

pal::Ref<ZNPLoggerDelegate> ZNPLogger::delegate() const {
  std::lock_guard lock(mutex_);
  return delegate_.lock();
}

void ZNPLogger::setDelegate(const pal::Ref<ZNPLoggerDelegate>& delegate) {
  std::lock_guard lock(mutex_);
  delegate_ = delegate;
}

std::string ZNPLogger::consoleLine(const BKRLayoutLogContext& context, const std::string& message) {
  return "[" + context.filename() + " " + context.function() + "(" + std::to_string(context.lineNumber()) +
         ")]: " + message;
}

void ZNPLogger::writeToConsole(const BKRLayoutLogContext& context, const std::string& message) {
  std::string line = consoleLine(context, message);
  // Text and newline go out in one fwrite(), so another thread's line cannot land between them.
  line.push_back('\n');
  std::fwrite(line.data(), 1, line.size(), stderr);
}
