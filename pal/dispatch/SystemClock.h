#pragma once
// pal::SystemClock: the real monotonic clock. One timer thread, started on first use, runs the actions of
// scheduled timers when their deadlines pass.

#include <condition_variable>
#include <mutex>

#include "pal/dispatch/Clock.h"
#include "pal/dispatch/TimerHeap.h"

namespace pal {

class SystemClock final : public Clock {
 public:
  // The process-wide instance; it lives until the process ends.
  static SystemClock& shared();
  SystemClock() = default;

  TimePoint now() const override;
  Timer schedule(TimePoint deadline, Action action) override;

 private:
  void timerThreadMain();

  std::mutex mutex_;
  std::condition_variable changed_;
  TimerHeap heap_;
  bool threadStarted_ = false;
};

}  // namespace pal
