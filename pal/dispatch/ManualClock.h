#pragma once
// pal::ManualClock: a clock that moves only when a test advances it. Timers fire during advance(), on the
// advancing thread, in deadline order, each seeing now() equal to its own deadline.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

#include "pal/dispatch/Clock.h"
#include "pal/dispatch/TimerHeap.h"

namespace pal {

class ManualClock final : public Clock {
 public:
  // Starts at an arbitrary fixed point (not zero, so that "zero" never looks like a real deadline).
  explicit ManualClock(TimePoint start = TimePoint(std::chrono::hours(1)));
  // Timers still pending can never fire once the clock is gone: they are cancelled, which releases what
  // their actions hold (a run loop timer's action holds the timer itself).
  ~ManualClock() override;

  TimePoint now() const override;
  Timer schedule(TimePoint deadline, Action action) override;
  bool runsActionsOnAdvancingThread() const override { return true; }

  // Moves time forward by `by` (or to `to`), firing every timer that comes due, earliest first; a timer that
  // a firing action schedules inside the span fires in its turn too. Time never moves backwards.
  void advance(Duration by);
  void advanceTo(TimePoint to);

  // The number of scheduled timers that have neither fired nor been cancelled.
  std::size_t pendingTimerCount();
  // Blocks until at least `count` timers are pending: a test waits here for another thread to arm its
  // timeout before advancing past it.
  void waitForPendingTimers(std::size_t count);

 private:
  std::mutex mutex_;
  std::condition_variable scheduled_;
  TimerHeap heap_;
  std::atomic<TimePoint::rep> now_;
};

}  // namespace pal
