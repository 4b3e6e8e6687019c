#pragma once
// ZNPLoggerDelegate: receives the player core's finished log lines (the application forwards them to its
// logging framework). Called on whatever thread logged, so an implementation must be thread-safe.

#include <string>

#include "pal/foundation/Object.h"

class ZNPLogger;
class BKRLayoutLogContext;

class ZNPLoggerDelegate {
 public:
  virtual ~ZNPLoggerDelegate() = default;

  // Optional. A delegate that does not implement it leaves the line to the logger's console output, which
  // is what this default body does.
  virtual void didReceiveLogMessage(ZNPLogger& logger,
                                    const std::string& message,
                                    unsigned level,
                                    const BKRLayoutLogContext& context);
};
