#pragma once
// VynThreadCollector: the stall monitor's samples. The main thread's return addresses for the repeat
// filter, and the stall record of every live thread. Each thread walks its own stack in a handler of the
// stack collector's sample signal (Linux has no way to suspend another thread and read its registers).

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "pal/foundation/Value.h"

struct VynCrashCapture;

class VynThreadCollector {
 public:
  static VynThreadCollector& sharedInstance();

  // Hands the main thread's return addresses, innermost first, up to the first zero or 256; nothing when
  // the main thread does not answer. Not for the main thread itself.
  void dumpMainThreadStack(const std::function<void(std::uint64_t)>& address);
  // The archived stall record of all live threads (crash type "103").
  pal::Bytes dumpLiveThreads();

 private:
  VynThreadCollector();
  std::mutex mutex_;                          // one sample at a time: the capture below is shared
  std::unique_ptr<VynCrashCapture> capture_;  // made once: the sample signal's handler writes into it
};
