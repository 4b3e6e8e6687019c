#include "pal/dispatch/SystemClock.h"

#include <pthread.h>

#include <thread>

#include "pal/dispatch/ThreadStartHook.h"
#include "pal/foundation/NoDestructor.h"

namespace pal {

SystemClock& SystemClock::shared() {
  static NoDestructor<SystemClock> instance;
  return instance.get();
}

Clock::TimePoint SystemClock::now() const {
  return std::chrono::time_point_cast<Duration>(std::chrono::steady_clock::now());
}

Clock::Timer SystemClock::schedule(TimePoint deadline, Action action) {
  std::lock_guard lock(mutex_);
  Timer timer = heap_.add(deadline, std::move(action));
  if (!threadStarted_) {
    threadStarted_ = true;
    // The thread serves the process-wide clock, which is never destroyed, so it is never joined.
    std::thread([this] { timerThreadMain(); }).detach();
  }
  changed_.notify_one();
  return timer;
}

void SystemClock::timerThreadMain() {
  pthread_setname_np(pthread_self(), "pal.timer");
  ThreadStartHook::run();
  std::unique_lock lock(mutex_);
  while (true) {
    auto entry = heap_.earliest();
    if (!entry) {
      changed_.wait(lock);
      continue;
    }
    if (entry->deadline > now()) {
      // A new earlier entry or the deadline wakes us; the loop looks again either way.
      changed_.wait_until(lock, std::chrono::steady_clock::time_point(entry->deadline.time_since_epoch()));
      continue;
    }
    heap_.pop();
    Action action = entry->take();
    if (action) {
      lock.unlock();
      action();
      action = nullptr;  // release what it holds outside the lock
      lock.lock();
    }
  }
}

}  // namespace pal
