/*
 * Checks how work reaches the main thread: run() executes at once when already there and queues
 * otherwise, while post() queues in both cases. The tests queue blocks, from a worker or from the
 * main thread itself, then drain the main queue by hand and compare the order in which the blocks
 * ran. Nothing queued runs before that drain, which lets a test change state between the hop and
 * the work.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "pal/dispatch/MainThread.h"
#include "pal/dispatch/RunLoop.h"
#include "tests/support/MainQueue.h"

namespace pal {
namespace {

struct Target : Object {
  std::vector<std::string> seen;
};

using testsupport::drainMainQueue;

TEST(MainThread, RunIsImmediateOnTheMainThreadWhilePostWaitsForTheQueue) {
  std::vector<std::string> order;
  MainThread::post([&] { order.push_back("posted"); });
  MainThread::run([&] { order.push_back("run"); });
  order.push_back("caller");
  drainMainQueue();
  EXPECT_EQ(order, (std::vector<std::string>{"run", "caller", "posted"}));
}

TEST(MainThread, RunFromAnotherThreadArrivesOnTheMainThreadInOrder) {
  std::vector<int> order;  // touched on the main thread only
  bool allOnMain = true;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) {
      MainThread::run([&, i] {
        allOnMain = allOnMain && MainThread::isCurrent();
        order.push_back(i);
      });
    }
  });
  worker.join();
  // The worker has ended but nobody has drained the queue, so its three blocks are still waiting.
  EXPECT_TRUE(order.empty());
  drainMainQueue();
  EXPECT_TRUE(allOnMain);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(MainThread, ObjectFormsSkipTheWorkWhenTheObjectHasGoneBeforeTheHop) {
  auto kept = std::make_shared<Target>();
  auto dropped = std::make_shared<Target>();
  bool droppedRan = false;
  std::thread worker([&] {
    MainThread::run<Target>(kept, [](Target& target) { target.seen.push_back("from worker"); });
    MainThread::run<Target>(dropped, [&](Target&) { droppedRan = true; });
  });
  worker.join();
  MainThread::post<Target>(kept, [](Target& target) { target.seen.push_back("posted"); });
  MainThread::run<Target>(kept, [](Target& target) { target.seen.push_back("now"); });
  // Drops the last strong reference after the work was queued and before the drain; queued work
  // that owned its object would still run here.
  dropped.reset();
  drainMainQueue();
  EXPECT_FALSE(droppedRan);
  // The call from the main thread ran inline; the worker was joined before the post, so its block
  // stands ahead in the queue.
  EXPECT_EQ(kept->seen, (std::vector<std::string>{"now", "from worker", "posted"}));
}

#ifndef NDEBUG
TEST(MainThreadDeathTest, CheckEndsADebugProcessCalledOffTheMainThread) {
  MainThread::check("on main");  // passes
  // The failing check runs in the death test's child process, on a thread that is not main there.
  EXPECT_DEATH(std::thread([] { MainThread::check("View::setFrame"); }).join(),
               "View::setFrame called off the main thread");
}
#endif

}  // namespace
}  // namespace pal
