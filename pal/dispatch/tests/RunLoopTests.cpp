/*
 * Exercises the run loop from both sides: work, timers and stops handed to it, and the observers
 * that watch its turns. In the fixture tests a manual clock is in scope, so timers fire inside
 * advance() at exact times, or are handed to another thread's loop to run there. The separate
 * system clock tests let a loop really wait and bound that wait. Variables written by blocks are
 * mostly plain, because the blocks run on one loop's thread and other threads are joined or
 * synchronised with before the values are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Exception.h"

using namespace std::chrono_literals;

namespace pal {
namespace {

class RunLoopTest : public ::testing::Test {
 protected:
  ManualClock clock;
  Clock::Scope scope{clock};
  RunLoop& loop = RunLoop::main();
  Clock::Duration elapsed() const { return clock.now() - start; }
  // Declared after the clock, which it reads; elapsed() measures from here.
  const Clock::TimePoint start = clock.now();
};

TEST_F(RunLoopTest, MainLoopBelongsToTheThreadThatStartedTheProcess) {
  EXPECT_TRUE(RunLoop::isMainThread());
  EXPECT_EQ(&RunLoop::current(), &RunLoop::main());
  EXPECT_TRUE(loop.isCurrentThread());
  std::async(std::launch::async, [] {
    EXPECT_FALSE(RunLoop::isMainThread());
    EXPECT_NE(&RunLoop::current(), &RunLoop::main());
    // Only the owning thread may turn a loop; a call from elsewhere throws instead of running its
    // work.
    EXPECT_THROW(RunLoop::main().runOnce(), InternalInconsistencyException);
  }).get();
}

TEST_F(RunLoopTest, WorkPostedFromOtherThreadsRunsOnTheLoopThreadInOrderPerThread) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 200;
  std::map<int, std::vector<int>> seen;  // touched only on the loop's thread
  int total = 0;
  bool allOnLoopThread = true;
  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // The thread and loop indices are copied because the block may run after the posting
        // iteration, or the whole posting thread, has ended.
        loop.perform([&, t, i] {
          allOnLoopThread = allOnLoopThread && RunLoop::isMainThread();
          seen[t].push_back(i);
          ++total;
        });
      }
    });
  }
  // The main thread runs the blocks here while the posters may still be adding more, so the
  // condition reads total on the thread that writes it.
  EXPECT_TRUE(loop.runUntil([&] { return total == kThreads * kPerThread; }));
  for (auto& poster : posters) {
    poster.join();
  }
  EXPECT_TRUE(allOnLoopThread);
  for (int t = 0; t < kThreads; ++t) {
    ASSERT_EQ(seen[t].size(), static_cast<size_t>(kPerThread));
    // Order is promised per posting thread only; how the four threads interleave is left open.
    EXPECT_TRUE(std::is_sorted(seen[t].begin(), seen[t].end())) << "thread " << t;
  }
}

TEST_F(RunLoopTest, OneShotTimersFireInDeadlineOrderWhenTheClockAdvances) {
  std::vector<std::pair<int, Clock::Duration>> fired;
  // The id is copied because the parameter is gone once record returns, long before the timer
  // fires.
  auto record = [&](int id) { return [&, id](RunLoop::Timer&) { fired.emplace_back(id, elapsed()); }; };
  loop.scheduleTimer(300ms, record(3));
  loop.scheduleTimer(100ms, record(1));
  loop.scheduleTimer(200ms, record(2));
  RunLoop::Timer late = loop.scheduleTimer(900ms, record(9));

  clock.advance(150ms);
  // The block sees 100ms, not 150ms: the clock stops at each deadline on its way to the target.
  EXPECT_EQ(fired, (std::vector<std::pair<int, Clock::Duration>>{{1, 100ms}}));
  clock.advance(350ms);
  EXPECT_EQ(fired, (std::vector<std::pair<int, Clock::Duration>>{{1, 100ms}, {2, 200ms}, {3, 300ms}}));
  // The clock stands at 500ms, so the timer due at 900ms is still waiting.
  EXPECT_TRUE(late.isValid());
}

TEST_F(RunLoopTest, OneShotTimerIsInvalidAfterFiring) {
  int fired = 0;
  RunLoop::Timer timer = loop.scheduleTimer(10ms, [&](RunLoop::Timer&) { ++fired; });
  clock.advance(1s);
  EXPECT_EQ(fired, 1);
  EXPECT_FALSE(timer.isValid());
}

TEST_F(RunLoopTest, RepeatingTimerKeepsItsCadenceUntilCancelled) {
  std::vector<Clock::Duration> ticks;
  RunLoop::Timer timer =
      loop.scheduleRepeatingTimer(100ms, [&](RunLoop::Timer&) { ticks.push_back(elapsed()); });
  clock.advance(350ms);
  EXPECT_EQ(ticks, (std::vector<Clock::Duration>{100ms, 200ms, 300ms}));
  clock.advance(50ms);
  // 350ms plus 50ms lands exactly on the fourth deadline, and a timer due at the very end of an
  // advance fires.
  EXPECT_EQ(ticks.size(), 4u);
  timer.cancel();
  EXPECT_FALSE(timer.isValid());
  clock.advance(1s);
  EXPECT_EQ(ticks.size(), 4u);
}

TEST_F(RunLoopTest, RepeatingTimerCanCancelItselfFromItsBlock) {
  int ticks = 0;
  loop.scheduleRepeatingTimer(10ms, [&](RunLoop::Timer& timer) {
    // Cancels during the third tick, at 30ms; the rest of the second would otherwise bring many
    // more.
    if (++ticks == 3) {
      timer.cancel();
    }
  });
  clock.advance(1s);
  EXPECT_EQ(ticks, 3);
}

TEST_F(RunLoopTest, CancelledTimerNeverFires) {
  bool fired = false;
  RunLoop::Timer timer = loop.scheduleTimer(10ms, [&](RunLoop::Timer&) { fired = true; });
  timer.cancel();
  clock.advance(1s);
  EXPECT_FALSE(fired);
  // Cancelling also withdraws the timer from the clock, rather than leaving an entry that does
  // nothing when due.
  EXPECT_EQ(clock.pendingTimerCount(), 0u);
}

// What a block captures is let go once its timer can no longer fire, though a handle to the timer remains: a
// block holding the owner of its own handle (an animation kept alive by its end timer) is no cycle.
TEST(RunLoopTimerBlock, IsReleasedOnceTheTimerCanNoLongerFireWhileHandlesRemain) {
  // One way for a timer to finish. The end step runs with the clock in scope; the optional
  // afterwards step runs once the scope is gone, which is when the clock itself may be destroyed.
  struct Case {
    const char* name;
    bool repeats;
    std::function<void(ManualClock& clock, RunLoop::Timer& timer)> end;
    std::function<void(std::optional<ManualClock>& clock)> afterwards;
  };
  const Case cases[] = {
      {"a one-shot that fired", false, [](ManualClock& clock, RunLoop::Timer&) { clock.advance(1s); }, {}},
      {"a cancelled one-shot", false, [](ManualClock&, RunLoop::Timer& timer) { timer.cancel(); }, {}},
      {"a cancelled repeating timer",
       true,
       [](ManualClock& clock, RunLoop::Timer& timer) {
         // Ticks twice, at 100ms and 200ms, so the block is released after use and not just before
         // a first firing.
         clock.advance(250ms);
         timer.cancel();
       },
       {}},
      {"a timer whose clock went", true, [](ManualClock& clock, RunLoop::Timer&) { clock.advance(250ms); },
       [](std::optional<ManualClock>& clock) { clock.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Held in an optional so that a case can destroy the clock while the timer handle lives on.
    std::optional<ManualClock> clock(std::in_place);
    std::optional<Clock::Scope> scope(std::in_place, *clock);
    std::weak_ptr<int> watch;
    // Built inside a lambda so that the local pointer and the local block die on return; from then
    // on only the timer's block keeps the integer alive, and the weak pointer shows when it is let
    // go.
    RunLoop::Timer timer = [&] {
      auto captured = std::make_shared<int>(0);
      watch = captured;
      auto block = [captured](RunLoop::Timer&) { ++*captured; };
      return c.repeats ? RunLoop::main().scheduleRepeatingTimer(100ms, block)
                       : RunLoop::main().scheduleTimer(100ms, block);
    }();
    EXPECT_FALSE(watch.expired()) << "a timer that can still fire keeps its block";
    c.end(*clock, timer);
    // The scope refers to the clock, so it has to go before a case destroys the clock.
    scope.reset();
    if (c.afterwards) {
      c.afterwards(clock);
    }
    EXPECT_TRUE(watch.expired());
  }
}

TEST_F(RunLoopTest, TimerScheduledFromATimerFiresInTheSameAdvanceWhenDue) {
  std::vector<std::pair<int, Clock::Duration>> fired;
  loop.scheduleTimer(100ms, [&](RunLoop::Timer&) {
    fired.emplace_back(1, elapsed());
    loop.scheduleTimer(50ms, [&](RunLoop::Timer&) { fired.emplace_back(2, elapsed()); });
    loop.scheduleTimer(500ms, [&](RunLoop::Timer&) { fired.emplace_back(3, elapsed()); });
  });
  loop.scheduleTimer(120ms, [&](RunLoop::Timer&) { fired.emplace_back(4, elapsed()); });
  clock.advance(200ms);
  // The first block adds a timer due at 100ms + 50ms = 150ms while the advance is under way. It
  // fires in the same advance, but after the one already set for 120ms: deadlines decide the
  // order, also for newcomers.
  EXPECT_EQ(fired, (std::vector<std::pair<int, Clock::Duration>>{{1, 100ms}, {4, 120ms}, {2, 150ms}}));
  clock.advance(400ms);
  ASSERT_EQ(fired.size(), 4u);
  // Set at 100ms for 500ms later, so due at 600ms, which is where 200ms + 400ms brings the clock.
  EXPECT_EQ(fired.back(), std::make_pair(3, Clock::Duration(600ms)));
}

TEST_F(RunLoopTest, TimerOfAnotherThreadsLoopRunsOnThatThread) {
  // Passes the worker's loop out to this thread. The pointer stays good because the worker remains
  // in runUntil() until the timer's block sets finish.
  std::promise<RunLoop*> published;
  std::atomic<bool> finish{false};
  std::thread::id timerThread;
  std::thread worker([&] {
    RunLoop& own = RunLoop::current();
    published.set_value(&own);
    own.runUntil([&] { return finish.load(); });
  });
  RunLoop* other = published.get_future().get();
  other->scheduleTimer(1s, [&](RunLoop::Timer&) {
    timerThread = std::this_thread::get_id();
    finish = true;
  });
  // Read before the join, since a joined thread object no longer has the id.
  const std::thread::id workerId = worker.get_id();
  clock.advance(1s);  // hands the block to the worker's loop, which wakes and runs it
  worker.join();
  EXPECT_EQ(timerThread, workerId);
}

// On the system clock a timer waits in its loop: the loop's wait ends at the deadline and the block runs
// there, a timer scheduled from another thread shortens a wait already begun, and a cancelled one holds
// the wait no longer.
TEST(RunLoopSystemClockTimer, WaitsInItsLoopWhoseWaitEndsAtTheDeadline) {
  std::promise<RunLoop*> published;
  std::atomic<bool> finish{false};
  std::atomic<int> fired{0};
  std::thread::id firedOn;
  std::thread worker([&] {
    RunLoop& own = RunLoop::current();
    published.set_value(&own);
    own.runUntil([&] { return finish.load(); });
  });
  RunLoop* other = published.get_future().get();

  EXPECT_FALSE(other->nextTimerDeadline());
  RunLoop::Timer far = other->scheduleTimer(1h, [](RunLoop::Timer&) {});
  ASSERT_TRUE(other->nextTimerDeadline());
  // Almost an hour rather than exactly one, to leave room for the real time spent between the
  // calls.
  EXPECT_GT(*other->nextTimerDeadline(), Clock::system().now() + 59min);
  far.cancel();
  EXPECT_FALSE(other->nextTimerDeadline()) << "a cancelled timer holds the wait no longer";

  // The worker already waits with no deadline: only the timer's own notice makes it look again.
  const auto scheduled = Clock::system().now();
  RunLoop::Timer timer = other->scheduleRepeatingTimer(10ms, [&](RunLoop::Timer& self) {
    firedOn = std::this_thread::get_id();
    if (++fired == 3) {
      self.cancel();
      finish = true;
    }
  });
  // Joins on a helper thread so that the wait can have a limit; a direct join would hang the test
  // if the loop slept through its timer.
  std::future<void> ended = std::async(std::launch::async, [&] { worker.join(); });
  if (ended.wait_for(10s) != std::future_status::ready) {
    finish = true;
    // Setting the flag does not by itself end a wait; the loop has to wake to look at it, and the
    // helper's join can then finish.
    other->wakeUp();
    ended.get();
    FAIL() << "the loop never woke for its timer";
  }
  EXPECT_EQ(fired.load(), 3);
  // Three ticks 10ms apart cannot be done before 30ms have passed. There is no upper limit, as a
  // busy machine may run late.
  EXPECT_GE(Clock::system().now() - scheduled, 30ms) << "a timer fires at its deadline, not before";
  EXPECT_NE(firedOn, std::this_thread::get_id());
  EXPECT_FALSE(timer.isValid());
}

TEST(RunLoopSystemClockTimer, ATimerOfALoopWhoseThreadEndedLetsGoOfItsBlock) {
  std::weak_ptr<int> watch;
  RunLoop::Timer timer;
  std::thread([&] {
    auto captured = std::make_shared<int>(0);
    watch = captured;
    // An hour is too long for the timer to fire during the test, so the block can only be released
    // by the end of the thread and its loop.
    timer = RunLoop::current().scheduleRepeatingTimer(1h, [captured](RunLoop::Timer&) { ++*captured; });
  }).join();
  EXPECT_TRUE(watch.expired());
  EXPECT_FALSE(timer.isValid());
}

TEST_F(RunLoopTest, StopFromAnotherThreadEndsRun) {
  std::thread stopper;
  // The stopping thread is started by a block of the loop, so the stop comes while run() is under
  // way. The block finishes on this thread before run() returns, which makes stopper ready to
  // join.
  loop.perform([&] { stopper = std::thread([&] { loop.stop(); }); });
  loop.run();
  stopper.join();
  // Reaching this line is the check: without the stop, run() never returns and the test times out.
  EXPECT_FALSE(loop.runOnce());
}

TEST_F(RunLoopTest, RunUntilDeadlineFollowsTheCurrentClock) {
  loop.perform([&] { clock.advance(2s); });
  // The deadline is worked out before the loop turns, so it is start + 2s. The queued block then
  // moves the clock there, and the run ends without two real seconds passing.
  EXPECT_TRUE(loop.runUntil(clock.now() + 2s));
  EXPECT_EQ(elapsed(), 2s);
}

TEST_F(RunLoopTest, RunOnceRunsReadyWorkWithoutWaiting) {
  EXPECT_FALSE(loop.runOnce());
  int ran = 0;
  loop.perform([&] {
    ++ran;
    loop.perform([&] { ++ran; });  // posted during the turn: waits for the next one
  });
  EXPECT_TRUE(loop.runOnce());
  EXPECT_EQ(ran, 1);
  EXPECT_TRUE(loop.runOnce());
  EXPECT_EQ(ran, 2);
}

TEST_F(RunLoopTest, BeforeWaitObserversRunWhenTheLoopIsAboutToWaitUntilRemoved) {
  int calls = 0;
  bool done = false;
  RunLoop::ObserverToken token = loop.addBeforeWaitObserver([&] {
    ++calls;
    loop.perform([&] { done = true; });  // what the observer flushes wakes the loop
  });
  // Gives the loop one turn of work; only when it next finds nothing to do is it about to wait,
  // and the observer is called.
  loop.perform([] {});
  EXPECT_TRUE(loop.runUntil([&] { return done; }));
  // The block posted by the observer sets done, so the run ends before a second wait.
  EXPECT_EQ(calls, 1);

  token.reset();
  // Must be cleared before the second run, which would otherwise return at once and prove nothing
  // about the removed observer.
  done = false;
  std::thread waker([&] { loop.perform([&] { done = true; }); });
  loop.runUntil([&] { return done; });
  waker.join();
  EXPECT_EQ(calls, 1);
}

TEST_F(RunLoopTest, ActivityObserversSeeEntryWorkWaitWakeAndExitInOrder) {
  using A = RunLoop::Activity;
  std::vector<A> seen;
  RunLoop::ObserverToken token = loop.addActivityObserver([&](A activity) { seen.push_back(activity); });
  bool done = false;
  loop.perform([] {});
  std::thread waker;
  RunLoop::ObserverToken wake = loop.addBeforeWaitObserver([&] {
    // Starts the waker only when the loop is about to wait, so its block cannot arrive in an
    // earlier turn and change the sequence. The guard keeps a later call from assigning over a
    // thread not yet joined, which would terminate the process.
    if (!waker.joinable()) {
      waker = std::thread([&] { loop.perform([&] { done = true; }); });
    }
  });
  EXPECT_TRUE(loop.runUntil([&] { return done; }));
  wake.reset();
  waker.join();
  // First turn runs the posted block; the second finds nothing, waits, is woken; the third runs `done`.
  EXPECT_EQ(seen,
            (std::vector<A>{A::Entry, A::BeforeTimers, A::BeforeSources, A::BeforeTimers, A::BeforeSources,
                            A::BeforeWaiting, A::AfterWaiting, A::BeforeTimers, A::BeforeSources, A::Exit}));
  token.reset();
  seen.clear();
  // Reports an activity by hand; with the token reset the observer must not hear of it.
  loop.reportActivity(A::BeforeWaiting);
  EXPECT_TRUE(seen.empty());
}

TEST_F(RunLoopTest, MainLoopDrainsTheMainQueueInOrder) {
  std::vector<int> order;
  bool onMain = true;
  std::thread submitter([&] {
    for (int i = 0; i < 100; ++i) {
      DispatchQueue::main()->async([&, i] {
        onMain = onMain && RunLoop::isMainThread() && DispatchQueue::main()->isCurrent();
        order.push_back(i);
      });
    }
  });
  submitter.join();
  EXPECT_TRUE(loop.runUntil([&] { return order.size() == 100; }));
  EXPECT_TRUE(onMain);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
  // Being on the main thread is not enough: the main queue is current only while one of its blocks
  // runs.
  EXPECT_FALSE(DispatchQueue::main()->isCurrent());
}

}  // namespace
}  // namespace pal
