/*
 * Drives a dispatch timer with a hand-moved clock and checks when it ticks, on which queue, and
 * what stops it. The fixture puts its clock in scope before it makes a serial queue and a timer
 * whose block records the time passed since the start. A test arms the timer, advances the clock
 * and compares the recorded times exactly, so nothing here waits for real time.
 */
#include <gtest/gtest.h>

#include <vector>

#include "pal/dispatch/DispatchTimer.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"

using namespace std::chrono_literals;

namespace pal {
namespace {

class DispatchTimerTest : public ::testing::Test {
 protected:
  ManualClock clock;
  // Declared after the clock it refers to and before everything that reads the time; destruction
  // runs the other way, so the timer goes before the queue, the ticks and the clock.
  Clock::Scope scope{clock};
  const Clock::TimePoint start = clock.now();
  Ref<DispatchQueue> queue = DispatchQueue::makeSerial("test.timer");
  std::vector<Clock::Duration> ticks;  // written by the queue's work, read after advance() returns
  Ref<DispatchTimer> timer = DispatchTimer::make(queue, [this] {
    EXPECT_TRUE(queue->isCurrent());
    ticks.push_back(clock.now() - start);
  });
};

TEST_F(DispatchTimerTest, RepeatingTimerTicksOnItsQueueUntilCancelled) {
  timer->schedule(50ms, 100ms);
  clock.advance(360ms);
  // First tick at 50ms, then every 100ms; the next would be at 450ms, beyond the 360ms advanced.
  EXPECT_EQ(ticks, (std::vector<Clock::Duration>{50ms, 150ms, 250ms, 350ms}));
  timer->cancel();
  EXPECT_TRUE(timer->isCancelled());
  clock.advance(1s);
  EXPECT_EQ(ticks.size(), 4u);
  timer->schedule(10ms);  // a cancelled timer stays cancelled
  clock.advance(1s);
  EXPECT_EQ(ticks.size(), 4u);
}

TEST_F(DispatchTimerTest, OneShotTimerFiresOnce) {
  timer->schedule(200ms);
  clock.advance(1s);
  EXPECT_EQ(ticks, (std::vector<Clock::Duration>{200ms}));
}

TEST_F(DispatchTimerTest, ArmingAgainReplacesTheEarlierSchedule) {
  timer->schedule(100ms, 100ms);
  clock.advance(150ms);
  timer->schedule(500ms);
  clock.advance(1s);
  // Rearmed at 150ms for 500ms later, hence 650ms; the old schedule's tick at 200ms must not
  // appear.
  EXPECT_EQ(ticks, (std::vector<Clock::Duration>{100ms, 650ms}));
}

TEST_F(DispatchTimerTest, DroppedTimerStops) {
  timer->schedule(100ms, 100ms);
  clock.advance(100ms);
  timer.reset();
  clock.advance(1s);
  EXPECT_EQ(ticks, (std::vector<Clock::Duration>{100ms}));
}

TEST_F(DispatchTimerTest, TicksWhileTheQueueIsSuspendedMergeIntoOne) {
  timer->schedule(100ms, 100ms);
  queue->suspend();
  clock.advance(500ms);
  EXPECT_TRUE(ticks.empty());
  queue->resume();
  // The queue is serial, so this empty block returns only after the tick queued ahead of it has
  // run.
  queue->sync([] {});
  // Five deadlines, 100ms to 500ms, passed during the suspension.
  ASSERT_EQ(ticks.size(), 1u);
  clock.advance(100ms);
  EXPECT_EQ(ticks.size(), 2u);
}

TEST_F(DispatchTimerTest, MainQueueTimerRunsOnTheMainThread) {
  std::vector<bool> onMain;
  auto mainTimer =
      DispatchTimer::make(DispatchQueue::main(), [&] { onMain.push_back(RunLoop::isMainThread()); });
  mainTimer->schedule(100ms, 100ms);
  clock.advance(300ms);
  EXPECT_EQ(onMain, (std::vector<bool>{true, true, true}));
}

}  // namespace
}  // namespace pal
