/*
 * Runs two kinds of clock through their timers. A ManualClock stands still until advance() moves
 * it, and the timers that fall due fire before advance() returns, so those tests check their
 * results on the next line. The system clock fires from a thread of its own, so its tests use
 * deadlines that are already due and then wait on a semaphore or run the main loop. Clock::Scope
 * decides which clock Clock::current() gives, and through it where run loop timers land.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "pal/dispatch/Clock.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/dispatch/Semaphore.h"
#include "pal/dispatch/SystemClock.h"

using namespace std::chrono_literals;

namespace pal {
namespace {

TEST(ManualClockTest, AdvanceFiresDueTimersInDeadlineOrderSeeingTheirOwnDeadline) {
  ManualClock clock;
  const auto start = clock.now();
  std::vector<std::pair<int, Clock::Duration>> fired;
  // The id is copied because the outer lambda's parameter is gone by the time the timer fires;
  // everything else is a local of the test and outlives the advance.
  auto record = [&](int id) { return [&, id] { fired.emplace_back(id, clock.now() - start); }; };
  clock.schedule(start + 30ms, record(3));
  clock.schedule(start + 10ms, record(1));
  clock.schedule(start + 20ms, record(2));
  clock.schedule(start + 20ms, record(22));  // same deadline: scheduling order
  clock.schedule(start + 60ms, record(6));

  // Of the deadlines 10, 20, 20, 30 and 60ms, the first four fall within 50ms and one stays
  // pending. Each action must read its own deadline from now(), not the 50ms the clock ends on.
  clock.advance(50ms);

  std::vector<std::pair<int, Clock::Duration>> expected{{1, 10ms}, {2, 20ms}, {22, 20ms}, {3, 30ms}};
  EXPECT_EQ(fired, expected);
  EXPECT_EQ(clock.now() - start, 50ms);
  EXPECT_EQ(clock.pendingTimerCount(), 1u);
}

TEST(ManualClockTest, TimerScheduledByAFiringTimerFiresWhenInsideTheSpan) {
  ManualClock clock;
  const auto start = clock.now();
  std::vector<int> fired;
  clock.schedule(start + 10ms, [&] {
    fired.push_back(1);
    // now() is 10ms here, the deadline of the firing timer, so this one is due at 15ms and must
    // run before the timer already waiting at 18ms.
    clock.schedule(clock.now() + 5ms, [&] { fired.push_back(2); });   // due at 15ms: inside
    clock.schedule(clock.now() + 50ms, [&] { fired.push_back(3); });  // due at 60ms: outside
  });
  clock.schedule(start + 18ms, [&] { fired.push_back(4); });

  clock.advance(20ms);
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 4}));
  // Goes from 20ms to 60ms, exactly the deadline of the timer left over.
  clock.advance(40ms);
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 4, 3}));
}

TEST(ManualClockTest, CancelledTimerNeverFiresAndReleasesItsAction) {
  ManualClock clock;
  auto captured = std::make_shared<int>(0);
  std::weak_ptr<int> watch = captured;
  bool fired = false;
  Clock::Timer timer = clock.schedule(clock.now() + 1ms, [&fired, captured] { fired = true; });
  // Leaves the action as the sole owner, so that watch expires exactly when the action is
  // destroyed.
  captured.reset();
  EXPECT_TRUE(timer.isPending());
  timer.cancel();
  EXPECT_FALSE(timer.isPending());
  // Checked while the clock and the handle still exist: cancel() itself has to release the action.
  EXPECT_TRUE(watch.expired());
  clock.advance(1s);
  EXPECT_FALSE(fired);
}

TEST(ManualClockTest, AClockThatGoesAwayReleasesItsPendingTimers) {
  // Declared outside the block so that the handle outlives its clock.
  Clock::Timer timer;
  std::weak_ptr<int> watch;
  {
    ManualClock clock;
    auto captured = std::make_shared<int>(0);
    watch = captured;
    timer = clock.schedule(clock.now() + 1s, [captured] {});
  }
  EXPECT_FALSE(timer.isPending());
  EXPECT_TRUE(watch.expired());
}

TEST(RunLoopTimerTest, ATimerLeftOnAClockThatGoesAwayIsReleased) {
  std::weak_ptr<int> watch;
  RunLoop::Timer timer;
  {
    ManualClock clock;
    // Destroyed before the clock it refers to, being declared after it; the earlier clock is
    // current again by the time this one goes.
    Clock::Scope scope(clock);
    auto captured = std::make_shared<int>(0);
    watch = captured;
    timer = RunLoop::main().scheduleTimer(1s, [captured](RunLoop::Timer&) {});
  }
  // Drops the handle too before looking, so the test does not say which of the two, clock or
  // handle, releases the action.
  timer = RunLoop::Timer();
  EXPECT_TRUE(watch.expired());
}

TEST(ManualClockTest, FiredTimerIsNoLongerPending) {
  ManualClock clock;
  Clock::Timer timer = clock.schedule(clock.now() + 1ms, [] {});
  clock.advance(1ms);  // a deadline equal to the new time is due
  EXPECT_FALSE(timer.isPending());
  EXPECT_EQ(clock.pendingTimerCount(), 0u);
}

TEST(ClockScopeTest, ScopesNestAndRestoreTheSystemClock) {
  EXPECT_EQ(&Clock::current(), &Clock::system());
  {
    ManualClock outer;
    Clock::Scope outerScope(outer);
    EXPECT_EQ(&Clock::current(), &outer);
    {
      ManualClock inner;
      Clock::Scope innerScope(inner);
      EXPECT_EQ(&Clock::current(), &inner);
    }
    EXPECT_EQ(&Clock::current(), &outer);
  }
  EXPECT_EQ(&Clock::current(), &Clock::system());
}

TEST(SystemClockTest, IsMonotonic) {
  auto first = Clock::system().now();
  auto second = Clock::system().now();
  // Two readings in a row may be equal, so this is not a strict comparison.
  EXPECT_LE(first, second);
}

// The system clock's timer thread, seen without waiting on real time: every deadline here has already passed.
TEST(SystemClockTest, PastDeadlinesFireOnTheTimerThreadInDeadlineOrder) {
  SystemClock& clock = SystemClock::shared();
  const auto past = clock.now() - 1s;
  std::mutex mutex;
  std::vector<int> fired;
  std::vector<std::thread::id> threads;
  Semaphore done;
  auto record = [&](int id) {
    return [&, id] {
      std::lock_guard lock(mutex);
      fired.push_back(id);
      threads.push_back(std::this_thread::get_id());
      done.signal();
    };
  };
  // Held back until all are scheduled, so that the order shown is the clock's and not the scheduling's.
  Semaphore gate;
  // The earliest deadline of all, so it occupies the timer thread first and keeps the others
  // waiting.
  clock.schedule(past - 10ms, [&] { gate.wait(); });
  clock.schedule(past + 3ms, record(3));
  clock.schedule(past + 1ms, record(1));
  Clock::Timer cancelled = clock.schedule(past + 2ms, record(99));
  clock.schedule(past + 2ms, record(2));
  // The timer thread is still held at the gate, so 99 cannot have fired before it is cancelled.
  cancelled.cancel();
  gate.signal();
  for (int i = 0; i < 3; ++i) {
    done.wait();
  }
  // The last action signals while it holds the mutex, so taking it here also waits until that
  // action has finished with the vectors.
  std::lock_guard lock(mutex);
  EXPECT_EQ(fired, (std::vector<int>{1, 2, 3}));
  EXPECT_NE(threads.front(), std::this_thread::get_id());
}

TEST(SystemClockTest, DueRunLoopTimerReachesTheMainLoopFromTheTimerThread) {
  // With a manual clock left current nothing would advance it, and the loop below would wait for a
  // timer that does not come.
  ASSERT_EQ(&Clock::current(), &Clock::system());
  bool fired = false;
  RunLoop::main().scheduleTimer(Clock::Duration::zero(), [&](RunLoop::Timer&) { fired = true; });
  EXPECT_TRUE(RunLoop::main().runUntil([&] { return fired; }));
}

TEST(SystemClockTest, DueAsyncAfterReachesItsQueue) {
  Semaphore ran;
  auto queue = DispatchQueue::makeSerial("test.system-after");
  bool onQueue = false;
  queue->asyncAfter(DispatchTime::now(), [&] {
    onQueue = queue->isCurrent();
    ran.signal();
  });
  // The write to onQueue comes before the signal, so it is visible once this returns.
  ran.wait();
  EXPECT_TRUE(onQueue);
}

}  // namespace
}  // namespace pal
