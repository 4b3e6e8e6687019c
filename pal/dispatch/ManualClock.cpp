/*
 * Keeps time as an atomic count that only advanceTo() moves, while one mutex guards the timer heap
 * that schedule() fills and advanceTo() drains.
 */
#include "pal/dispatch/ManualClock.h"

#include <algorithm>
#include <vector>

namespace pal {

ManualClock::ManualClock(TimePoint start) : now_(start.time_since_epoch().count()) {}

ManualClock::~ManualClock() {
  std::vector<TimerHeap::EntryRef> pending;
  {
    std::lock_guard lock(mutex_);
    // Only the removal needs the mutex; cancelling, which can destroy what actions hold, happens
    // after it is released.
    pending = heap_.takeAll();
  }
  for (auto& entry : pending) {
    entry->cancel();
  }
}

Clock::TimePoint ManualClock::now() const {
  return TimePoint(Duration(now_.load()));
}

Clock::Timer ManualClock::schedule(TimePoint deadline, Action action) {
  std::lock_guard lock(mutex_);
  Timer timer = heap_.add(deadline, std::move(action));
  scheduled_.notify_all();
  return timer;
}

void ManualClock::advance(Duration by) {
  advanceTo(now() + by);
}

void ManualClock::advanceTo(TimePoint to) {
  std::unique_lock lock(mutex_);
  while (true) {
    auto entry = heap_.earliest();
    // With now() at 10 s and timers at 12 s and 15 s, advanceTo(14 s) fires the first at 12 s and
    // ends at 14 s.
    if (!entry || entry->deadline > to) {
      break;
    }
    heap_.pop();
    // An action may itself advance the clock further; time only ever moves forward.
    if (entry->deadline.time_since_epoch().count() > now_.load()) {
      now_.store(entry->deadline.time_since_epoch().count());
    }
    Action action = entry->take();
    if (action) {
      // The mutex is not recursive, so the action must run and be destroyed unlocked if it is to
      // schedule timers or advance the clock.
      lock.unlock();
      action();
      action = nullptr;
      lock.lock();
    }
  }
  if (to.time_since_epoch().count() > now_.load()) {
    now_.store(to.time_since_epoch().count());
  }
}

std::size_t ManualClock::pendingTimerCount() {
  std::lock_guard lock(mutex_);
  return heap_.pendingCount();
}

void ManualClock::waitForPendingTimers(std::size_t count) {
  std::unique_lock lock(mutex_);
  scheduled_.wait(lock, [&] { return heap_.pendingCount() >= count; });
}

}  // namespace pal
