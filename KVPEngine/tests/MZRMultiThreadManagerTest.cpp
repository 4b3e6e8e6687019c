/*
 * Exercises a shared registry of dispatch and operation queues, an operation queue with a limited
 * width, and a spin lock. The registry tests work on the one manager that defaultManager()
 * returns, so whatever one test publishes would still be there for the next, and the keys they
 * publish are withdrawn before they end. Work sent to other threads captures locals by reference,
 * so a promise, a join or a wait must complete before those locals are read or destroyed. The spin
 * lock tests use lock words of their own and share nothing with the manager.
 */
#include "KVPEngine/Thread/MZRMultiThreadManager.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <vector>

#include "KVPEngine/Thread/MZRSpinLock.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/StringUtils.h"

namespace {

using Getter = pal::Ref<pal::DispatchQueue> (*)(std::optional<std::string>);

TEST(MZRMultiThreadManagerTest, EachGetterMakesANewSerialQueueTargetingItsSharedQueue) {
  auto manager = MZRMultiThreadManager::defaultManager();
  // Pairs a getter with the shared queue its results must target. Background is the one row that
  // expects a quality of service other than Default.
  const std::vector<std::tuple<Getter, pal::Ref<pal::DispatchQueue>, pal::QualityOfService>> cases = {
      {MZRNetRequestQueue, manager->networkSerialQueue(), pal::QualityOfService::Default},
      {MZRResourceDownloadQueue, manager->resourceDownloadSerialQueue(), pal::QualityOfService::Default},
      {MZRTimerQueue, manager->timerSerialQueue(), pal::QualityOfService::Default},
      {MZRPlayerNetworkQueue, manager->playerNetworkSerialQueue(), pal::QualityOfService::Default},
      {MZRAsyncDisplayQueue, manager->asyncDisplaySerialQueue(), pal::QualityOfService::Default},
      {MZRBackgroundQueue, manager->backgroundSerialQueue(), pal::QualityOfService::Background},
  };
  for (const auto& [getter, shared, qos] : cases) {
    auto first = getter("com.example.mine");
    // The same label is asked for twice and must give two distinct queues, so a label is not a
    // lookup key.
    auto second = getter("com.example.mine");
    EXPECT_NE(first, second);
    EXPECT_TRUE(first->isSerial());
    EXPECT_EQ(first->label(), "com.example.mine");
    EXPECT_EQ(first->target(), shared) << shared->label();
    EXPECT_EQ(first->qos(), qos);
  }
  EXPECT_EQ(manager->networkSerialQueue()->label(), "com.wexmoor.KivoLive.network.request");
  EXPECT_EQ(manager->backgroundSerialQueue()->qos(), pal::QualityOfService::Background);
  // init() hands back the existing manager, so a caller cannot end up with a second registry.
  EXPECT_EQ(MZRMultiThreadManager::init(), manager);
}

TEST(MZRMultiThreadManagerTest, UnnamedQueuesTakeNumberedDefaultNames) {
  auto first = MZRNetRequestQueue();
  auto second = MZRNetRequestQueue();
  const std::string prefix = "com.wexmoor.KivoLive.Default.SerialQueue_";
  ASSERT_TRUE(pal::hasPrefix(first->label(), prefix));
  // The number depends on how many unnamed queues were made before this test, so it is read from
  // the first label instead of being fixed. If the first ends in 7, the second must end in 8;
  // another unnamed serial queue made in between would break this.
  const auto n = std::stoull(first->label().substr(prefix.size()));
  EXPECT_EQ(second->label(), prefix + std::to_string(n + 1));
  // Passing false for the serial argument gives a concurrent queue, whose default name has a
  // prefix of its own.
  auto concurrent = MZRMultiThreadManager::defaultManager()->queueForIdentifier(std::nullopt, false, nullptr);
  EXPECT_TRUE(pal::hasPrefix(concurrent->label(), "com.wexmoor.KivoLive.Default.ConcurrentQueue_"));
  EXPECT_FALSE(concurrent->isSerial());
}

TEST(MZRMultiThreadManagerTest, ReservedKeysAreRefusedWithTheirWording) {
  auto manager = MZRMultiThreadManager::defaultManager();
  auto queue = pal::DispatchQueue::makeSerial("q");
  // The message is checked as well as the type, hence try and catch. FAIL() leaves the test, so a
  // call that does not throw cannot pass unnoticed.
  try {
    manager->setQueue(queue, kMZRIOFileOperationQueueKey);
    FAIL() << "no exception";
  } catch (const pal::InternalInconsistencyException& e) {
    // The key is spelled out here, which pins the text behind the constant as well as the wording.
    EXPECT_EQ(e.reason(), "'" + manager->description() + "' can not set queue '" + queue->description() +
                              "' for reserved key 'com.wexmoor.KivoLive.IO.File'.");
  }
  auto operations = std::make_shared<MZROperationQueue>();
  try {
    // Reserved keys are refused for operation queues too, with a message that says "operation
    // queue".
    manager->addOperationQueue(operations, kMZRReadWriteQueueKey);
    FAIL() << "no exception";
  } catch (const pal::InternalInconsistencyException& e) {
    EXPECT_TRUE(pal::hasPrefix(e.reason(), "'" + manager->description() + "' can not set operation queue '"));
  }
  for (const char* key : {kMZRReadWriteQueueKey, kMZRNetworkZWEOperationQueueKey,
                          kMZRNetworkResourceOperationQueueKey, kMZRIOFileOperationQueueKey}) {
    EXPECT_TRUE(MZRMultiThreadManager::isReservedQueueKey(key));
    EXPECT_THROW(manager->removeQueueForKey(key), pal::InternalInconsistencyException);
  }
  EXPECT_FALSE(MZRMultiThreadManager::isReservedQueueKey("com.example.other"));
  // The refused add above must leave the number of operation queues at three.
  EXPECT_EQ(manager->allOperationQueues().size(), 3u);
}

TEST(MZRMultiThreadManagerTest, PublishingAddingNothingAndWithdrawing) {
  auto manager = MZRMultiThreadManager::defaultManager();
  auto queue = pal::DispatchQueue::makeSerial("published");
  // Adding null is accepted without an exception and leaves the key without a queue.
  manager->addQueue(nullptr, "k");
  EXPECT_EQ(manager->queueForKey("k"), nullptr);
  manager->addQueue(queue, "k");
  EXPECT_EQ(manager->queueForKey("k"), queue);
  EXPECT_EQ(manager->allQueues().count("k"), 1u);
  // Setting null withdraws the queue published under the key.
  manager->setQueue(nullptr, "k");
  EXPECT_EQ(manager->queueForKey("k"), nullptr);
  EXPECT_EQ(manager->queueForKey(""), nullptr);
}

TEST(MZRMultiThreadManagerTest, ExecuteRunsOnThePublishedQueueOrAtOnce) {
  auto manager = MZRMultiThreadManager::defaultManager();
  const auto caller = std::this_thread::get_id();

  bool ranInline = false;
  // With no queue under the key the block runs on the calling thread before the call returns, so a
  // plain bool can be read straight afterwards.
  manager->executeBlockForQueueKey([&] { ranInline = std::this_thread::get_id() == caller; }, "nothing here");
  EXPECT_TRUE(ranInline);

  std::promise<std::thread::id> onOperationQueue;
  // A reserved key cannot be set by callers, but blocks can still be run on the queue behind it.
  manager->executeBlockForQueueKey([&] { onOperationQueue.set_value(std::this_thread::get_id()); },
                                   kMZRNetworkZWEOperationQueueKey);
  EXPECT_NE(onOperationQueue.get_future().get(), caller);

  auto queue = pal::DispatchQueue::makeSerial("published");
  manager->setQueue(queue, "published");
  std::promise<bool> onQueue;
  // isCurrent() is asked inside the block, since it describes the queue that is running at that
  // moment.
  manager->executeBlockForQueueKey([&] { onQueue.set_value(queue->isCurrent()); }, "published");
  EXPECT_TRUE(onQueue.get_future().get());
  manager->removeQueueForKey("published");
}

TEST(MZRMultiThreadManagerTest, RegistryReadsAndWritesFromManyThreads) {
  auto manager = MZRMultiThreadManager::defaultManager();
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([manager, t] {
      auto queue = pal::DispatchQueue::makeSerial("q" + std::to_string(t));
      for (int i = 0; i < 200; ++i) {
        // Even rounds publish and odd rounds withdraw: i = 0 sets the queue and i = 199, the last,
        // sets null. Each thread writes its own key and reads its neighbour's, thread 3 reading
        // key0, so reads and writes of one entry overlap.
        manager->setQueue(i % 2 ? nullptr : queue, "key" + std::to_string(t));
        (void)manager->queueForKey("key" + std::to_string((t + 1) % 4));
        (void)manager->allQueues();
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  for (int t = 0; t < 4; ++t) {
    EXPECT_EQ(manager->queueForKey("key" + std::to_string(t)), nullptr);  // the last write withdrew it
  }
}

TEST(MZROperationQueueTest, RunsNoMoreThanItsWidthAtOnce) {
  auto queue = std::make_shared<MZROperationQueue>(2);
  std::atomic<int> running{0}, peak{0}, done{0};
  for (int i = 0; i < 40; ++i) {
    queue->addOperation([&] {
      int now = ++running;
      int seen = peak.load();
      // A failed exchange reloads seen with the current peak, so the loop ends once this count is
      // stored or another operation has stored one at least as high. With now = 2 and seen = 1 it
      // stores 2, unless another got there first.
      while (now > seen && !peak.compare_exchange_weak(seen, now)) {
      }
      // Busy for a moment so operations overlap (the volatile store keeps the loop).
      volatile int spin = 0;
      for (int i = 0; i < 1000; ++i) {
        spin = spin + i;
      }
      --running;
      ++done;
    });
  }
  // The operations refer to the counters on this stack frame, so all must have finished before the
  // checks and the return.
  queue->waitUntilAllOperationsAreFinished();
  EXPECT_EQ(done.load(), 40);
  // Only an upper bound is checked, because scheduling may never let two operations overlap.
  EXPECT_LE(peak.load(), 2);
  EXPECT_EQ(queue->operationCount(), 0u);
}

TEST(MZRSpinLockTest, GuardsACounterHammeredByManyThreads) {
  MZRSpinLockWord lock{0};
  long counter = 0;  // deliberately not atomic: only the lock keeps it whole
  constexpr int kThreads = 8, kIncrements = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < kIncrements; ++i) {
        MZRSpinLockLock(&lock);
        ++counter;
        MZRSpinLockUnlock(&lock);
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  // 8 threads times 20000 rounds must give 160000; two increments that overlapped could lose one
  // and leave the sum short. The joins above make this read possible without taking the lock.
  EXPECT_EQ(counter, static_cast<long>(kThreads) * kIncrements);
  EXPECT_EQ(lock.load(), 0);
}

TEST(MZRSpinLockTest, TryLockOnAHeldLockAnswersNo) {
  MZRSpinLockWord lock{0};
  EXPECT_TRUE(MZRSpinLockTryLock(&lock));
  // Starts as true so that only a real refusal in the other thread can turn it false.
  bool fromOtherThread = true;
  std::thread([&] { fromOtherThread = MZRSpinLockTryLock(&lock); }).join();
  EXPECT_FALSE(fromOtherThread);
  // The holding thread is refused as well, so the lock is not recursive.
  EXPECT_FALSE(MZRSpinLockTryLock(&lock));
  MZRSpinLockUnlock(&lock);
  EXPECT_TRUE(MZRSpinLockTryLock(&lock));
}

}  // namespace
