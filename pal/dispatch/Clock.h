#pragma once
// pal::Clock: the monotonic time source of the dispatch layer and the place where timers wait for their
// deadline. The process has one current clock (the system clock unless a test puts a ManualClock in scope).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace pal {

class Clock {
 public:
  using Duration = std::chrono::nanoseconds;
  using TimePoint = std::chrono::time_point<std::chrono::steady_clock, Duration>;
  using Action = std::function<void()>;

  // A scheduled action. Copies share the one schedule; cancelling releases what the action holds.
  class Timer {
   public:
    struct Entry;
    Timer() = default;
    explicit Timer(std::shared_ptr<Entry> entry) : entry_(std::move(entry)) {}
    // After cancel() returns the action will not start (one that is already running finishes).
    void cancel();
    // True until the action has been started or cancelled.
    bool isPending() const;

   private:
    std::shared_ptr<Entry> entry_;
  };

  // Makes a clock the process's current clock for the lifetime of the scope, then restores the previous one.
  class Scope {
   public:
    explicit Scope(Clock& clock);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    Clock* previous_;
  };

  Clock() = default;
  virtual ~Clock() = default;
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  virtual TimePoint now() const = 0;
  // Runs `action` once, at or after `deadline`. The system clock runs it on its timer thread; a manual clock
  // on the thread that advances it. Actions must be short: they hand work on to a queue or a run loop.
  virtual Timer schedule(TimePoint deadline, Action action) = 0;
  // True when actions run on the thread that moves time forward (a manual clock), so that whoever receives
  // the action may finish the work before time moves on.
  virtual bool runsActionsOnAdvancingThread() const { return false; }

  static Clock& current();
  static Clock& system();

  // Repeating timers: the shortest interval (a zero interval would fire without end), and the tick after
  // `last` that keeps the cadence; a timer that has fallen behind skips the missed ticks instead of bursting.
  static constexpr Duration kMinimumRepeatInterval = std::chrono::microseconds(100);
  static TimePoint nextTick(TimePoint last, Duration interval, TimePoint now);

 private:
  friend class Scope;
  static void setCurrent(Clock* clock);
};

struct Clock::Timer::Entry {
  Entry(TimePoint deadline, std::uint64_t sequence, Action action)
      : deadline(deadline), sequence(sequence), action_(std::move(action)) {}
  // Takes the action for running; empty when the entry was cancelled or has already run.
  Action take();
  void cancel();
  bool isPending();

  const TimePoint deadline;
  const std::uint64_t sequence;  // keeps entries with the same deadline in the order they were scheduled

 private:
  std::mutex mutex_;
  Action action_;
  bool finished_ = false;
};

// Blocks on `cv` (with `lock` held on entry and on return) until `ready()` holds or the current clock
// reaches `deadline` (no deadline: wait for ready() alone). Answers ready(). `owner` must own the mutex and
// the condition variable: the clock's timer keeps only a weak reference to it, as it may fire after the
// wait has ended.
bool waitUntil(std::unique_lock<std::mutex>& lock,
               std::condition_variable& cv,
               const std::shared_ptr<void>& owner,
               std::optional<Clock::TimePoint> deadline,
               const std::function<bool()>& ready);

}  // namespace pal
