#pragma once
// pal::RunLoop: the event loop of one thread. It runs work posted from any thread, one-shot and repeating
// timers and before-wait observers; the main thread's loop also drains the main dispatch queue.

#include <functional>
#include <memory>
#include <optional>
#include <thread>

#include "pal/dispatch/Clock.h"

namespace pal {

class RunLoop {
 public:
  struct Core;

  // A timer scheduled on a run loop. The loop keeps the timer until it is cancelled, has fired (one-shot)
  // or the loop's thread has ended; handles are cheap to copy and all refer to the one timer.
  class Timer {
   public:
    struct State;
    Timer() = default;
    explicit Timer(std::shared_ptr<State> state) : state_(std::move(state)) {}
    // Safe from any thread and from the timer's own block; the block does not start again afterwards.
    void cancel();
    bool isValid() const;

   private:
    std::shared_ptr<State> state_;
  };
  using TimerBlock = std::function<void(Timer& timer)>;

  // What a loop is doing, reported to activity observers on the loop's thread: entering a run, about to
  // run its ready work, about to wait, woken, leaving a run.
  enum class Activity { Entry, BeforeTimers, BeforeSources, BeforeWaiting, AfterWaiting, Exit };

  // An observer called each time the loop is about to wait; removed when the token is reset or destroyed.
  class ObserverToken {
   public:
    ObserverToken() = default;
    ObserverToken(std::weak_ptr<Core> core, std::uint64_t id) : core_(std::move(core)), id_(id) {}
    ObserverToken(ObserverToken&& other) noexcept;
    ObserverToken& operator=(ObserverToken&& other) noexcept;
    ObserverToken(const ObserverToken&) = delete;
    ObserverToken& operator=(const ObserverToken&) = delete;
    ~ObserverToken();
    void reset();

   private:
    std::weak_ptr<Core> core_;
    std::uint64_t id_ = 0;
  };

  // The loop of the calling thread, made on first use; it lives as long as the thread.
  static RunLoop& current();
  // The loop of the main thread. The main thread is the thread that started the process (recorded when the
  // program loads) unless setMainThread() names another.
  static RunLoop& main();
  static void setMainThread();
  static bool isMainThread();

  explicit RunLoop(std::shared_ptr<Core> core);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // Runs `work` on this loop's thread at its next turn. Thread-safe; wakes a waiting loop.
  void perform(std::function<void()> work);
  // Timers run their block on this loop's thread. Their deadlines are on the current clock. On the system
  // clock a timer waits in the loop itself, whose wait ends at the deadline. When a manual clock is advanced
  // on this loop's own thread the block runs at once, inside advance(); advanced elsewhere it is handed to
  // the loop. A repeating timer that falls behind fires once and keeps its cadence.
  Timer scheduleTimer(Clock::Duration delay, TimerBlock block);
  Timer scheduleRepeatingTimer(Clock::Duration interval, TimerBlock block);
  [[nodiscard]] ObserverToken addBeforeWaitObserver(std::function<void()> observer);
  // An observer of every activity of the loop. Observers must be short: they run on every turn.
  [[nodiscard]] ObserverToken addActivityObserver(std::function<void(Activity)> observer);
  // For an outer event loop that drives this one (the GUI toolkit's): it reports its own waiting and
  // waking, so that observers see when the thread really sleeps. Call on the loop's thread.
  void reportActivity(Activity activity);

  // Runs until stop().
  void run();
  // Runs, waiting for work as needed, until `done()` holds or stop() is called; answers done(). Whatever
  // makes done() true must reach the loop as posted work (or a wakeUp()) so that a waiting loop looks again.
  bool runUntil(const std::function<bool()>& done);
  // Runs until the current clock reaches `deadline`; answers false when stop() ended it first.
  bool runUntil(Clock::TimePoint deadline);
  // Runs the work that is ready now, without waiting; answers whether there was any.
  bool runOnce();
  // Makes the innermost run()/runUntil() of this loop return. Thread-safe.
  void stop();
  // Makes a waiting loop look at its state again. Thread-safe.
  void wakeUp();

  // A descriptor that becomes readable when the loop has work, and the deadline of the earliest timer
  // waiting in the loop (none: nothing waits): an outer event loop (the GUI toolkit's) polls the one until
  // the other and calls runOnce(), which runs the timers due. A timer scheduled from another thread for
  // before that deadline makes the descriptor readable.
  int wakeDescriptor() const;
  std::optional<Clock::TimePoint> nextTimerDeadline() const;
  bool isCurrentThread() const;

 private:
  bool iterate(bool mayWait);
  std::shared_ptr<Core> core_;
};

}  // namespace pal
