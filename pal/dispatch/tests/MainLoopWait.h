#pragma once
// Test support: running the main run loop until something has happened, for tests whose work finishes on
// another thread and reports back through the main loop.

#include <chrono>
#include <functional>
#include <thread>

#include "pal/dispatch/RunLoop.h"

namespace paltest {

// Runs the main loop until the condition holds or the timeout passes; answers the condition.
inline bool runMainLoopUntil(const std::function<bool()>& condition,
                             std::chrono::milliseconds timeout = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    if (!pal::RunLoop::main().runOnce()) {
      // Nothing to run yet: another thread is working; look again shortly.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return true;
}

}  // namespace paltest
