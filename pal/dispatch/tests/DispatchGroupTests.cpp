/*
 * Checks that a group counts its members correctly, whether they come through async() or through
 * enter() and leave(), and that notify() and wait() react only when the count reaches zero.
 * Notifications go to the main queue, so they run only while the test runs the main loop.
 * Semaphores or a manual clock hold the members in place, which keeps the outcome independent of
 * thread timing.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "pal/dispatch/DispatchGroup.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/dispatch/Semaphore.h"
#include "pal/foundation/Exception.h"

using namespace std::chrono_literals;

namespace pal {
namespace {

TEST(DispatchGroupTest, NotifyRunsOnceAfterEveryMemberHasLeft) {
  DispatchGroup group;
  auto queue = DispatchQueue::makeConcurrent("test.members");
  std::atomic<int> finished{0};
  int finishedAtNotify = -1;
  int notifications = 0;
  Semaphore hold;
  for (int i = 0; i < 10; ++i) {
    group.async(queue, [&] {
      hold.wait();
      ++finished;
    });
  }
  group.notify(DispatchQueue::main(), [&] {
    finishedAtNotify = finished.load();
    ++notifications;
  });
  // One pass of the loop would run a notification that had been queued too early.
  RunLoop::main().runOnce();
  EXPECT_EQ(notifications, 0);  // nobody has left yet
  for (int i = 0; i < 10; ++i) {
    hold.signal();
  }
  RunLoop::main().runUntil([&] { return notifications > 0; });
  EXPECT_EQ(finishedAtNotify, 10);
  // Another pass, to give a second notification the chance to show up.
  RunLoop::main().runOnce();
  EXPECT_EQ(notifications, 1);
}

TEST(DispatchGroupTest, NotifyOnAnEmptyGroupRunsAtOnce) {
  DispatchGroup group;
  bool ran = false;
  group.notify(DispatchQueue::main(), [&] { ran = true; });
  RunLoop::main().runUntil([&] { return ran; });
  EXPECT_TRUE(ran);
  // A deadline of now makes this a poll: it is true only if the group is already empty.
  EXPECT_TRUE(group.wait(DispatchTime::now()));
}

TEST(DispatchGroupTest, WaitSeesEnterAndLeaveFromOtherThreads) {
  DispatchGroup group;
  std::atomic<int> done{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    // Entered here and not in the thread: wait() could otherwise find the group empty before a
    // thread had started.
    group.enter();
    threads.emplace_back([&] {
      ++done;
      group.leave();
    });
  }
  EXPECT_TRUE(group.wait());
  EXPECT_EQ(done.load(), 8);
  for (auto& t : threads) {
    t.join();
  }
}

TEST(DispatchGroupTest, WaitTimesOutOnTheManualClockWhileMembersRemain) {
  ManualClock clock;
  Clock::Scope scope(clock);
  DispatchGroup group;
  group.enter();
  std::atomic<int> result{-1};
  std::thread waiter([&] { result = group.wait(3s) ? 1 : 0; });
  // The 3s must be counted from the unmoved clock, so time may advance only once the waiter has
  // its timer in place. Then 2s is too early and 1s more is exactly the deadline.
  clock.waitForPendingTimers(1);
  clock.advance(2s);
  EXPECT_EQ(result.load(), -1);
  clock.advance(1s);
  waiter.join();
  EXPECT_EQ(result.load(), 0);
  // The wait that timed out left the member in the group, so it still has to leave before the
  // group is empty.
  group.leave();
  EXPECT_TRUE(group.wait(DispatchTime::now()));
}

TEST(DispatchGroupTest, LeavingMoreOftenThanEnteringIsRefused) {
  DispatchGroup group;
  group.enter();
  group.leave();
  EXPECT_THROW(group.leave(), InternalInconsistencyException);
  // The refused leave must not have disturbed the count.
  EXPECT_TRUE(group.wait(DispatchTime::now()));
}

}  // namespace
}  // namespace pal
