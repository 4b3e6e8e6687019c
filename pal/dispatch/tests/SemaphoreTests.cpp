/*
 * Checks the semaphore's counting and its timed waits, with a manual clock deciding when a timeout
 * passes. Tests of a blocked waiter start it on its own thread, let it register its timeout with
 * the clock, and only then advance the clock or signal. The result starts at -1, so a wait still
 * in progress can be told from one that ended true or false.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/Semaphore.h"

using namespace std::chrono_literals;

namespace pal {
namespace {

class SemaphoreTest : public ::testing::Test {
 protected:
  ManualClock clock;
  Clock::Scope scope{clock};
};

TEST_F(SemaphoreTest, CountLetsThatManyWaitersThrough) {
  Semaphore semaphore(2);
  EXPECT_TRUE(semaphore.tryWait());
  EXPECT_TRUE(semaphore.wait(DispatchTime::now()));
  EXPECT_FALSE(semaphore.tryWait());
  // With the count at zero, a deadline of now fails at once instead of blocking.
  EXPECT_FALSE(semaphore.wait(DispatchTime::now()));
  semaphore.signal();
  EXPECT_TRUE(semaphore.wait(0s));
}

TEST_F(SemaphoreTest, TimedWaitEndsFalseWhenTheClockPassesTheDeadline) {
  Semaphore semaphore;
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = semaphore.wait(5s) ? 1 : 0; });
  // Without this the clock could move first: a wait begun after the 4s step would end at 9s, and
  // the last join would hang.
  clock.waitForPendingTimers(1);
  clock.advance(4s);
  // One second is still left, so the waiter has written no result.
  EXPECT_EQ(result.load(), -1);
  clock.advance(1s);
  waiter.join();
  EXPECT_EQ(result.load(), 0);
  // The timed-out wait took nothing: a later signal is still there for the next waiter.
  semaphore.signal();
  EXPECT_TRUE(semaphore.tryWait());
}

TEST_F(SemaphoreTest, SignalBeforeTheDeadlineWakesTheWaiter) {
  Semaphore semaphore;
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = semaphore.wait(5s) ? 1 : 0; });
  clock.waitForPendingTimers(1);
  semaphore.signal();
  waiter.join();
  EXPECT_EQ(result.load(), 1);
  EXPECT_EQ(clock.pendingTimerCount(), 0u);  // the finished wait withdrew its timeout
  EXPECT_FALSE(semaphore.tryWait());
}

TEST_F(SemaphoreTest, EachSignalReleasesOneWaiter) {
  Semaphore semaphore;
  std::atomic<int> through{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i) {
    waiters.emplace_back([&] {
      semaphore.wait();
      ++through;
    });
  }
  for (int i = 0; i < 4; ++i) {
    semaphore.signal();
  }
  for (auto& w : waiters) {
    w.join();
  }
  EXPECT_EQ(through.load(), 4);
  // Four signals met four waits, so no count is left over.
  EXPECT_FALSE(semaphore.tryWait());
}

TEST_F(SemaphoreTest, NegativeStartIsRefused) {
  EXPECT_THROW(Semaphore(-1), std::invalid_argument);
}

}  // namespace
}  // namespace pal
