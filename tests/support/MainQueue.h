#pragma once
// Runs what waits on the main queue, including what that work posts in turn, until nothing is left.

#include "pal/dispatch/RunLoop.h"

namespace testsupport {

inline void drainMainQueue() {
  while (pal::RunLoop::main().runOnce()) {
  }
}

}  // namespace testsupport
