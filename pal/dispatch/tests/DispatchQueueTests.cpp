/*
 * Checks the ordering, exclusion and targeting rules of dispatch queues against real worker
 * threads. Work records what it saw in meters, logs or plain variables, and the test reads them
 * after a group wait, a semaphore or a sync on the same queue has shown that the work is over. An
 * empty sync on a serial queue serves as a fence: it returns after everything queued before it.
 * Where an ordering matters, gates or suspended queues force it instead of sleeping. The
 * delayed-work tests at the end run on a manual clock.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pal/dispatch/DispatchGroup.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/dispatch/Semaphore.h"
#include "pal/foundation/Exception.h"

using namespace std::chrono_literals;

namespace pal {
namespace {

// Counts work that overlaps: `peak` is the most items ever inside at once.
struct OverlapMeter {
  std::atomic<int> inside{0};
  std::atomic<int> peak{0};
  void enter() {
    int now = ++inside;
    int seen = peak.load();
    // A failed exchange reloads seen, so the loop ends as soon as the peak is at least now. With
    // now at 2 and seen at 1, a thread that stores 3 in between makes the exchange fail, seen
    // becomes 3, and the higher peak stays.
    while (now > seen && !peak.compare_exchange_weak(seen, now)) {
    }
    std::this_thread::yield();  // widen the window in which an overlap would show
  }
  void leave() { --inside; }
};

// A thread-safe record of what ran.
struct Log {
  std::mutex mutex;
  std::vector<std::pair<int, int>> entries;
  void add(int a, int b) {
    std::lock_guard lock(mutex);
    entries.emplace_back(a, b);
  }
};

TEST(DispatchQueueTest, QualityOfServiceClassesHaveThePlatformValues) {
  const std::pair<QualityOfService, unsigned> table[] = {
      {QualityOfService::UserInteractive, 0x21}, {QualityOfService::UserInitiated, 0x19},
      {QualityOfService::Default, 0x15},         {QualityOfService::Utility, 0x11},
      {QualityOfService::Background, 0x09},
  };
  for (auto [qos, value] : table) {
    EXPECT_EQ(static_cast<unsigned>(qos), value);
    EXPECT_EQ(qualityOfServiceFromValue(value), qos);
    EXPECT_EQ(DispatchQueue::global(qos)->qos(), qos);
  }
  // 7 is none of the values in the table, and unknown values fall back to Default.
  EXPECT_EQ(qualityOfServiceFromValue(7), QualityOfService::Default);
  // With no target given, a queue aims at the global queue of its own class.
  EXPECT_EQ(DispatchQueue::makeSerial("q", QualityOfService::Background)->target(),
            DispatchQueue::global(QualityOfService::Background));
}

TEST(DispatchQueueTest, ChildSerialQueuesOfOneSerialTargetNeverOverlapAndKeepTheirOrder) {
  auto target = DispatchQueue::makeSerial("test.target");
  constexpr int kChildren = 8;
  constexpr int kItems = 60;
  OverlapMeter meter;
  Log log;
  auto group = std::make_shared<DispatchGroup>();
  std::vector<std::thread> submitters;
  for (int c = 0; c < kChildren; ++c) {
    submitters.emplace_back([&, c] {
      // This reference ends with the submitting thread, perhaps while items are still queued; they
      // must all run nevertheless.
      auto child = DispatchQueue::makeSerial("test.child." + std::to_string(c), target);
      for (int i = 0; i < kItems; ++i) {
        group->async(child, [&, c, i] {
          meter.enter();
          log.add(c, i);
          meter.leave();
        });
      }
    });
  }
  for (auto& s : submitters) {
    s.join();
  }
  ASSERT_TRUE(group->wait());
  EXPECT_EQ(meter.peak.load(), 1);
  // The order between children is free, so the log is split by child and only the order within
  // each child is checked. The log needs no lock here because every item has left the group.
  std::map<int, std::vector<int>> perChild;
  for (auto [c, i] : log.entries) {
    perChild[c].push_back(i);
  }
  ASSERT_EQ(perChild.size(), static_cast<size_t>(kChildren));
  for (auto& [c, items] : perChild) {
    ASSERT_EQ(items.size(), static_cast<size_t>(kItems));
    EXPECT_TRUE(std::is_sorted(items.begin(), items.end())) << "child " << c;
  }
}

TEST(DispatchQueueTest, ConcurrentQueueAimedAtASerialQueueRunsOneAtATime) {
  auto serial = DispatchQueue::makeSerial("test.serial");
  auto concurrent = DispatchQueue::makeConcurrent("test.concurrent", serial);
  OverlapMeter meter;
  DispatchGroup group;
  // Plain concurrent work could overlap; the serial target below it is what must hold the peak at
  // 1.
  for (int i = 0; i < 100; ++i) {
    group.async(concurrent, [&] {
      meter.enter();
      meter.leave();
    });
  }
  ASSERT_TRUE(group.wait());
  EXPECT_EQ(meter.peak.load(), 1);
}

TEST(DispatchQueueTest, ConcurrentQueueRunsItemsSideBySide) {
  auto queue = DispatchQueue::makeConcurrent("test.concurrent");
  // Each item waits for the other: only side by side can both finish.
  Semaphore first, second;
  DispatchGroup group;
  group.async(queue, [&] {
    first.signal();
    second.wait();
  });
  group.async(queue, [&] {
    second.signal();
    first.wait();
  });
  // Were the items run one after the other, the first would wait for a signal that only the second
  // can give, and this test would hang rather than fail.
  EXPECT_TRUE(group.wait());
}

TEST(DispatchQueueTest, BarrierWaitsForEarlierWorkAndRunsAlone) {
  auto queue = DispatchQueue::makeConcurrent("test.rw");
  constexpr int kReaders = 8;
  Semaphore gate;  // holds the earlier readers until the barrier and the later readers are queued
  std::atomic<int> readersInside{0};
  std::atomic<int> earlierDone{0};
  std::atomic<bool> barrierInside{false};
  std::atomic<bool> barrierDone{false};
  std::atomic<int> readerDuringBarrier{0};
  std::atomic<int> laterBeforeBarrier{0};
  // These two can be plain ints: only the barrier writes them, and they are read after the group
  // wait that follows its leave().
  int earlierDoneAtBarrier = -1;
  int insideAtBarrier = -1;
  DispatchGroup group;
  for (int i = 0; i < kReaders; ++i) {
    group.async(queue, [&] {
      ++readersInside;
      gate.wait();
      --readersInside;
      ++earlierDone;
    });
  }
  // barrierAsync() does not go through the group, so the barrier is entered by hand here and
  // leaves at the end of its own block.
  group.enter();
  queue->barrierAsync([&] {
    barrierInside = true;
    // Must be all 8: a smaller number means the barrier started while an earlier reader was still
    // to finish.
    earlierDoneAtBarrier = earlierDone.load();
    insideAtBarrier = readersInside.load();
    for (int i = 0; i < 100; ++i) {
      std::this_thread::yield();  // room for a wrongly started reader to show up
    }
    barrierInside = false;
    barrierDone = true;
    group.leave();
  });
  // Queued behind the barrier while the gate is still closed, so a queue that let readers overtake
  // a waiting barrier would be caught by the second check.
  for (int i = 0; i < kReaders; ++i) {
    group.async(queue, [&] {
      if (barrierInside) {
        ++readerDuringBarrier;
      }
      if (!barrierDone) {
        ++laterBeforeBarrier;
      }
    });
  }
  // One signal for each earlier reader; the later readers do not wait at the gate.
  for (int i = 0; i < kReaders; ++i) {
    gate.signal();
  }
  ASSERT_TRUE(group.wait());
  EXPECT_EQ(earlierDoneAtBarrier, kReaders);
  EXPECT_EQ(insideAtBarrier, 0);
  EXPECT_EQ(readerDuringBarrier.load(), 0);
  EXPECT_EQ(laterBeforeBarrier.load(), 0);
}

TEST(DispatchQueueTest, BarrierSyncSeesEveryEarlierWrite) {
  auto queue = DispatchQueue::makeConcurrent("test.registry");
  std::map<int, int> registry;  // written only in barriers, read in plain sync
  for (int i = 0; i < 50; ++i) {
    queue->barrierAsync([&, i] { registry[i] = i * i; });
  }
  size_t size = 0;
  // A plain sync queued after 50 barriers has to wait for them all, so it sees keys 0 to 49.
  queue->sync([&] { size = registry.size(); });
  EXPECT_EQ(size, 50u);
  queue->barrierSync([&] { registry.clear(); });
  queue->sync([&] { size = registry.size(); });
  EXPECT_EQ(size, 0u);
}

TEST(DispatchQueueTest, SyncRunsOnTheCallerAfterEarlierWork) {
  auto queue = DispatchQueue::makeSerial("test.sync");
  std::vector<int> order;  // touched only by the queue's work, which never overlaps
  for (int i = 0; i < 20; ++i) {
    queue->async([&, i] {
      std::this_thread::yield();
      order.push_back(i);
    });
  }
  std::thread::id ranOn;
  bool current = false;
  // Has to wait for the 20 items above although it runs on the calling thread, so 100 is appended
  // after 19.
  queue->sync([&] {
    ranOn = std::this_thread::get_id();
    current = queue->isCurrent() && DispatchQueue::current() == queue;
    order.push_back(100);
  });
  queue->async([&] { order.push_back(200); });
  // A fence: the item that appends 200 has run once this returns.
  queue->sync([] {});
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(current);
  EXPECT_FALSE(queue->isCurrent());
  // 20 asynchronous items, the one from sync and the last one make 22. The values rise in the
  // order of submission, so being sorted means that order was kept.
  ASSERT_EQ(order.size(), 22u);
  EXPECT_TRUE(std::is_sorted(order.begin(), order.end()));
}

TEST(DispatchQueueTest, SyncRunsOnTheCallingThreadForEveryKindOfQueue) {
  auto serial = DispatchQueue::makeSerial("test.serial");
  const Ref<DispatchQueue> queues[] = {
      serial,
      DispatchQueue::makeSerial("test.child", serial),
      DispatchQueue::makeConcurrent("test.concurrent"),
      DispatchQueue::makeConcurrent("test.concurrent-on-serial", serial),
      DispatchQueue::global(QualityOfService::Utility),
  };
  // The target chain differs from queue to queue, but the thread does not: sync borrows the
  // caller's thread and still makes the queue current on it.
  for (const auto& queue : queues) {
    std::thread::id ranOn;
    bool current = false;
    queue->sync([&] {
      ranOn = std::this_thread::get_id();
      current = queue->isCurrent();
    });
    EXPECT_EQ(ranOn, std::this_thread::get_id()) << queue->label();
    EXPECT_TRUE(current) << queue->label();
  }
}

TEST(DispatchQueueTest, SyncAndAsyncFromManyThreadsNeverOverlapOnASerialQueue) {
  auto target = DispatchQueue::makeSerial("test.shared");
  auto queue = DispatchQueue::makeSerial("test.mixed", target);
  OverlapMeter meter;
  int counter = 0;  // guarded only by the queue
  DispatchGroup group;
  constexpr int kThreads = 6;
  constexpr int kRounds = 40;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kRounds; ++i) {
        auto work = [&] {
          meter.enter();
          ++counter;
          meter.leave();
        };
        // Mixes three ways in. On thread 0 the even rounds sync, rounds 3, 9, 15 and so on go to
        // the target, and the other odd rounds are async; odd threads swap even and odd. Each
        // thread thus makes 20 syncs, 7 target syncs and 13 asyncs in its 40 rounds.
        if ((i + t) % 2 == 0) {
          queue->sync(work);
        } else if (i % 3 == 0) {
          target->sync(work);  // the shared target excludes its children's work too
        } else {
          group.async(queue, work);
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  // The joins cover the sync work only; the asynchronous items may still be running until the
  // group is empty.
  ASSERT_TRUE(group.wait());
  int seen = 0;
  queue->sync([&] { seen = counter; });
  // 6 threads times 40 rounds is 240. The counter is not atomic, so overlapping work could lose
  // increments and fall short.
  EXPECT_EQ(seen, kThreads * kRounds);
  EXPECT_EQ(meter.peak.load(), 1);
}

TEST(DispatchQueueTest, ReadsInSyncAndWritesInBarriersFromManyThreadsStayConsistent) {
  auto queue = DispatchQueue::makeConcurrent("test.registry");
  std::map<int, int> registry;  // the pattern a shared registry uses: reads in sync, writes as barriers
  std::atomic<int> inconsistent{0};
  DispatchGroup writes;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < 50; ++i) {
        // Entered before the barrier is queued, so the group cannot look empty while a write is
        // still pending.
        writes.enter();
        queue->barrierAsync([&, t, i] {
          registry[t * 1000 + i] = i;
          // Mirrors the first key into the negatives, so that no two writes share a key: 2005
          // pairs with -2006, and 0 with -1.
          registry[-(t * 1000 + i) - 1] = i;  // every write adds a pair
          writes.leave();
        });
        queue->sync([&] {
          // The size is odd only between the two insertions of a barrier, so an odd size means a
          // read ran inside a write.
          if (registry.size() % 2 != 0) {
            ++inconsistent;
          }
        });
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  ASSERT_TRUE(writes.wait());
  size_t size = 0;
  queue->sync([&] { size = registry.size(); });
  // 4 threads times 50 writes times 2 keys.
  EXPECT_EQ(size, 400u);
  EXPECT_EQ(inconsistent.load(), 0);
}

TEST(DispatchQueueTest, SyncExceptionReachesTheCallerAndFreesTheQueue) {
  auto queue = DispatchQueue::makeSerial("test.throwing");
  EXPECT_THROW(queue->sync([] { throw std::runtime_error("boom"); }), std::runtime_error);
  bool ran = false;
  // Would hang if the exception had left the queue marked as busy.
  queue->sync([&] { ran = true; });
  EXPECT_TRUE(ran);
}

// Each refused case would otherwise be a deadlock: the caller would wait for a queue that cannot
// move on until the caller returns. The check has to follow the target chain both ways, from child
// to target and from target to child, and has to count the main thread as running the main queue.
// The cases share their queues, so a refused sync must also leave a queue usable for the next
// case.
TEST(DispatchQueueTest, SyncThatWouldWaitForItselfIsRefused) {
  struct Case {
    const char* name;
    std::function<void()> attempt;  // run on the main thread
  };
  auto serial = DispatchQueue::makeSerial("test.self");
  auto child = DispatchQueue::makeSerial("test.child", serial);
  auto concurrent = DispatchQueue::makeConcurrent("test.concurrent");
  const Case cases[] = {
      {"serial into itself", [&] { serial->sync([&] { serial->sync([] {}); }); }},
      {"into a child of the serial queue being run", [&] { serial->sync([&] { child->sync([] {}); }); }},
      {"child into its own target", [&] { child->sync([&] { serial->sync([] {}); }); }},
      {"async work into its own queue",
       [&] {
         // The refusal happens on the queue's thread, where the table's check cannot see it. It is
         // caught there, noted in a flag, and thrown again on the main thread once the item has
         // signalled.
         Semaphore done;
         bool refused = false;
         serial->async([&] {
           try {
             serial->sync([] {});
           } catch (const InternalInconsistencyException&) {
             refused = true;
           }
           done.signal();
         });
         done.wait();
         if (refused) {
           throw InternalInconsistencyException("refused");
         }
       }},
      {"barrier into the concurrent queue being run",
       [&] { concurrent->sync([&] { concurrent->barrierSync([] {}); }); }},
      {"main queue from the main thread", [&] { DispatchQueue::main()->sync([] {}); }},
      {"main-targeted queue from the main thread",
       [&] { DispatchQueue::makeSerial("test.ui", DispatchQueue::main())->sync([] {}); }},
  };
  for (const auto& c : cases) {
    EXPECT_THROW(c.attempt(), InternalInconsistencyException) << c.name;
  }
  // Plain sync into the concurrent queue one is running does not wait for itself.
  bool nested = false;
  // Neither sync is a barrier, so the inner one can run beside the outer one.
  concurrent->sync([&] { concurrent->sync([&] { nested = true; }); });
  EXPECT_TRUE(nested);
}

TEST(DispatchQueueTest, SyncToTheMainQueueFromAWorkerRunsAfterEarlierMainWork) {
  std::vector<int> order;  // main-queue work only
  // Queued before the worker exists, so it is ahead of the worker's sync.
  DispatchQueue::main()->async([&] { order.push_back(1); });
  std::atomic<bool> finished{false};
  std::thread worker([&] {
    DispatchQueue::main()->sync([&] { order.push_back(2); });
    finished = true;
    // The flag is set after the last main-queue item, when the loop may already be asleep; without
    // the wake-up it might not look at the flag again.
    RunLoop::main().wakeUp();
  });
  // The loop has to run before the join: the worker's sync needs the main thread to serve the main
  // queue, and joining first would block both.
  RunLoop::main().runUntil([&] { return finished.load(); });
  worker.join();
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(DispatchQueueTest, SuspendedQueueHoldsItsWorkUntilResumed) {
  auto target = DispatchQueue::makeSerial("test.target");
  auto queue = DispatchQueue::makeSerial("test.suspended", target);
  std::atomic<bool> ran{false};
  queue->suspend();
  queue->async([&] { ran = true; });
  target->sync([] {});  // the queue's work would have been handed to the target before this
  EXPECT_FALSE(ran.load());
  queue->resume();
  // Queued behind the held item, so that item has run once this returns.
  queue->sync([] {});
  EXPECT_TRUE(ran.load());
  // The one suspend has already been undone, and a resume without a matching suspend is refused.
  EXPECT_THROW(queue->resume(), InternalInconsistencyException);
}

TEST(DispatchQueueTest, TargetsCannotLoopAndRootQueuesCannotBeRetargeted) {
  auto a = DispatchQueue::makeSerial("a");
  auto b = DispatchQueue::makeSerial("b", a);
  auto c = DispatchQueue::makeConcurrent("c", b);
  // The chain runs from c through b to a, so aiming a at c would close a loop; aiming a at itself
  // is the shortest such loop.
  EXPECT_THROW(a->setTarget(c), InvalidArgumentException);
  EXPECT_THROW(a->setTarget(a), InvalidArgumentException);
  EXPECT_THROW(DispatchQueue::main()->setTarget(a), InvalidArgumentException);
  EXPECT_THROW(DispatchQueue::global()->setTarget(a), InvalidArgumentException);
  // A null target is allowed and puts the queue back on the default global queue.
  c->setTarget(nullptr);
  EXPECT_EQ(c->target(), DispatchQueue::global());
}

TEST(DispatchQueueTest, RetargetedQueueRunsLaterWorkThroughTheNewTarget) {
  auto first = DispatchQueue::makeSerial("first");
  auto second = DispatchQueue::makeSerial("second");
  auto queue = DispatchQueue::makeSerial("moving", first);
  bool throughFirst = false;
  bool throughSecond = false;
  queue->sync([&] { throughFirst = first->isCurrent(); });
  // The sync above has finished, so the queue is empty when it moves; work queued from here on
  // must go through second and no longer through first.
  queue->setTarget(second);
  queue->async([&] { throughSecond = second->isCurrent() && !first->isCurrent(); });
  queue->sync([] {});
  EXPECT_TRUE(throughFirst);
  EXPECT_TRUE(throughSecond);
}

TEST(DispatchQueueTest, SpecificsAreFoundThroughTheTargetChain) {
  // Only the address serves as the key; the value is not used.
  static const int key = 0;
  auto target = DispatchQueue::makeSerial("test.owner");
  auto child = DispatchQueue::makeSerial("test.child", target);
  target->setSpecific(&key, std::make_shared<std::string>("owner"));
  std::shared_ptr<void> inChild;
  bool targetCurrent = false;
  child->async([&] {
    // Set on the target but looked up from the child's work, so the search has to climb from the
    // current queue to its targets.
    inChild = DispatchQueue::getSpecific(&key);
    targetCurrent = target->isCurrent();
  });
  child->sync([] {});
  ASSERT_TRUE(inChild);
  EXPECT_EQ(*std::static_pointer_cast<std::string>(inChild), "owner");
  EXPECT_TRUE(targetCurrent);
  // The test's own thread is on neither queue now, so there is no chain to search.
  EXPECT_FALSE(DispatchQueue::getSpecific(&key));
  EXPECT_FALSE(target->isCurrent());
}

TEST(DispatchQueueTest, LabelsAndDescription) {
  auto queue = DispatchQueue::makeSerial("com.example.labelled");
  EXPECT_EQ(queue->label(), "com.example.labelled");
  EXPECT_NE(queue->description().find("com.example.labelled"), std::string::npos);
  EXPECT_TRUE(queue->isSerial());
  EXPECT_FALSE(DispatchQueue::makeConcurrent("c")->isSerial());
}

// Gives each test a fresh manual clock and makes it the current one, so that delays count from it.
// The order of the members matters: the scope is built after the clock and destroyed before it, so
// the current clock does not outlast its object.
class DispatchAfterTest : public ::testing::Test {
 protected:
  ManualClock clock;
  Clock::Scope scope{clock};
};

TEST_F(DispatchAfterTest, AsyncAfterRunsWhenTheClockReachesTheDeadline) {
  auto queue = DispatchQueue::makeSerial("test.after");
  std::vector<std::pair<int, Clock::Duration>> ran;  // queue work only; read after advance() returns
  const auto start = clock.now();
  queue->asyncAfter(2s, [&] { ran.emplace_back(2, clock.now() - start); });
  queue->asyncAfter(1s, [&] {
    ran.emplace_back(1, clock.now() - start);
    queue->asyncAfter(500ms, [&] { ran.emplace_back(15, clock.now() - start); });
  });
  // One millisecond short of the first deadline.
  clock.advance(999ms);
  EXPECT_TRUE(ran.empty());
  // 999ms plus 1001ms is exactly 2s. The item at 1s adds one at 1.5s, which lies inside the same
  // advance and must run before the one at 2s. The recorded times are exact only if the clock
  // waits at each deadline for the queue's work before it moves on.
  clock.advance(1s + 1ms);
  EXPECT_EQ(ran, (std::vector<std::pair<int, Clock::Duration>>{{1, 1s}, {15, 1500ms}, {2, 2s}}));
}

TEST_F(DispatchAfterTest, AsyncAfterOnTheMainQueueRunsOnTheMainThreadAfterEarlierMainWork) {
  std::vector<int> order;
  // Records -2 if the item runs off the main thread or outside the main queue, so that one
  // comparison checks both place and order.
  DispatchQueue::main()->asyncAfter(
      1s, [&] { order.push_back(RunLoop::isMainThread() && DispatchQueue::main()->isCurrent() ? 2 : -2); });
  DispatchQueue::main()->async([&] { order.push_back(1); });
  // Nothing here runs the main loop, so advance() itself has to get the main queue's work done,
  // the item already waiting first.
  clock.advance(1s);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST_F(DispatchAfterTest, AsyncAfterOnASuspendedQueueWaitsForResume) {
  auto queue = DispatchQueue::makeSerial("test.after.suspended");
  std::atomic<bool> ran{false};
  queue->suspend();
  queue->asyncAfter(1s, [&] { ran = true; });
  // The deadline passes while the queue is suspended: the item is handed over but must stay held.
  clock.advance(2s);
  EXPECT_FALSE(ran.load());
  queue->resume();
  // A fence behind the released item, which runs on another thread after the resume.
  queue->sync([] {});
  EXPECT_TRUE(ran.load());
}

TEST_F(DispatchAfterTest, AsyncAfterForeverNeverRuns) {
  bool ran = false;
  DispatchQueue::global()->asyncAfter(DispatchTime::forever(), [&] { ran = true; });
  // A deadline of forever sets no timer at all, so nothing is kept on the clock for it.
  EXPECT_EQ(clock.pendingTimerCount(), 0u);
  clock.advance(std::chrono::hours(24 * 365));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace pal
