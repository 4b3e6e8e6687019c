/*
 * Provides a process-wide current clock that can be replaced for a scope, one-shot timer entries,
 * and a condition wait whose deadline follows that clock. A null current clock stands for the
 * system clock. An entry's action is given up once, to either take() or cancel(), whichever locks
 * first.
 */
#include "pal/dispatch/Clock.h"

#include <atomic>

#include "pal/dispatch/SystemClock.h"

namespace pal {

namespace {
std::atomic<Clock*> currentClock{nullptr};
}

void Clock::Timer::cancel() {
  if (entry_) {
    entry_->cancel();
  }
}

bool Clock::Timer::isPending() const {
  return entry_ && entry_->isPending();
}

Clock::Action Clock::Timer::Entry::take() {
  std::lock_guard lock(mutex_);
  if (finished_) {
    return {};
  }
  finished_ = true;
  return std::move(action_);
}

void Clock::Timer::Entry::cancel() {
  Action released;
  {
    std::lock_guard lock(mutex_);
    finished_ = true;
    released = std::move(action_);
  }
  // `released` is destroyed here, outside the lock: what the action captured may have its own teardown.
}

bool Clock::Timer::Entry::isPending() {
  std::lock_guard lock(mutex_);
  return !finished_;
}

// Scopes must end in reverse order of creation, since each restores the clock it found.
Clock::Scope::Scope(Clock& clock) : previous_(currentClock.load()) {
  Clock::setCurrent(&clock);
}

Clock::Scope::~Scope() {
  Clock::setCurrent(previous_);
}

void Clock::setCurrent(Clock* clock) {
  currentClock.store(clock);
}

Clock& Clock::current() {
  Clock* clock = currentClock.load();
  return clock ? *clock : system();
}

Clock& Clock::system() {
  return SystemClock::shared();
}

// Stays on the grid of `last` and skips missed ticks; the result is strictly after `now`. With
// last 0 and interval 10, now 25 gives 10 + 20 = 30, and now 10 gives 20. The interval must be
// positive.
Clock::TimePoint Clock::nextTick(TimePoint last, Duration interval, TimePoint now) {
  TimePoint next = last + interval;
  if (next <= now) {
    next += ((now - next) / interval + 1) * interval;
  }
  return next;
}

bool waitUntil(std::unique_lock<std::mutex>& lock,
               std::condition_variable& cv,
               const std::shared_ptr<void>& owner,
               std::optional<Clock::TimePoint> deadline,
               const std::function<bool()>& ready) {
  if (!deadline) {
    cv.wait(lock, ready);
    return true;
  }
  if (ready()) {
    return true;
  }
  Clock& clock = Clock::current();
  if (clock.now() >= *deadline) {
    return false;
  }
  // The flag lives beside the waiter's state; it is written only under the waiter's mutex.
  auto expired = std::make_shared<bool>(false);
  std::weak_ptr<void> weakOwner = owner;
  std::mutex* mutex = lock.mutex();
  Clock::Timer timer = clock.schedule(*deadline, [weakOwner, mutex, &cv, expired] {
    // Holding the owner keeps the mutex and condition variable alive during the callback; if it is
    // gone, neither may be touched.
    auto keep = weakOwner.lock();
    if (!keep) {
      return;
    }
    std::lock_guard guard(*mutex);
    *expired = true;
    cv.notify_all();
  });
  cv.wait(lock, [&] { return *expired || ready(); });
  timer.cancel();
  // A condition that came true together with the deadline still counts as success.
  return ready();
}

}  // namespace pal
