/*
 * Builds the shared queues once, derives new queues from them and keeps two keyed registries of
 * queues. Registry reads go through sync on readWriteQueue_ and changes through barrierSync, so a
 * lookup never meets a half-changed map. The execute methods look up a key, then either submit the
 * block or run it on the calling thread. The free functions at the end forward to the one shared
 * manager.
 */
#include "KVPEngine/Thread/MZRMultiThreadManager.h"

#include <array>
#include <chrono>
#include <filesystem>
#include <mutex>

#include "KVPEngine/LogManager/MZRLog.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/ProcessInfo.h"
#include "pal/foundation/StringUtils.h"

namespace {

// The constructor registers operation queues under the last three keys. The first is only the
// label of readWriteQueue_, so looking it up in either registry finds nothing, and a block sent to
// it runs on the calling thread.
constexpr std::array<std::string_view, 4> kReservedKeys = {
    kMZRReadWriteQueueKey, kMZRNetworkZWEOperationQueueKey, kMZRNetworkResourceOperationQueueKey,
    kMZRIOFileOperationQueueKey};

// Process-wide and atomic, because the naming functions are static and may run on several threads
// at once without taking readWriteQueue_.
std::atomic<std::uint64_t> serialQueueCounter{0};
std::atomic<std::uint64_t> concurrentQueueCounter{0};

// Lets the exception messages below be built when the queue is null, as it is when a removal is
// refused.
std::string describe(const pal::Ref<pal::Object>& object) {
  return object ? object->description() : "(null)";
}

}  // namespace

// Initialization of a function-local static is thread-safe, so concurrent first calls still
// construct one manager. It must be owned by a shared pointer because startThreadCountDebug()
// takes a shared reference to itself.
pal::Ref<MZRMultiThreadManager> MZRMultiThreadManager::defaultManager() {
  static const pal::Ref<MZRMultiThreadManager> shared = std::make_shared<MZRMultiThreadManager>(PrivateTag{});
  return shared;
}

MZRMultiThreadManager::MZRMultiThreadManager(PrivateTag)
    : readWriteQueue_(pal::DispatchQueue::makeConcurrent(kMZRReadWriteQueueKey)),
      networkSerialQueue_(pal::DispatchQueue::makeSerial("com.wexmoor.KivoLive.network.request",
                                                         pal::QualityOfService::Default)),
      resourceDownloadSerialQueue_(pal::DispatchQueue::makeSerial("com.wexmoor.KivoLive.network.resource",
                                                                  pal::QualityOfService::Default)),
      timerSerialQueue_(
          pal::DispatchQueue::makeSerial("com.wexmoor.KivoLive.timer", pal::QualityOfService::Default)),
      playerNetworkSerialQueue_(pal::DispatchQueue::makeSerial("com.wexmoor.KivoLive.network.player",
                                                               pal::QualityOfService::Default)),
      asyncDisplaySerialQueue_(pal::DispatchQueue::makeSerial("com.wexmoor.KivoLive.display.async",
                                                              pal::QualityOfService::Default)),
      backgroundSerialQueue_(pal::DispatchQueue::makeSerial("com.wexmoor.KivoLive.network.background",
                                                            pal::QualityOfService::Background)) {
  // Each of the three operation queues gets this limit separately, so with 8 active processors up
  // to 24 of their operations may run at once.
  const auto width = static_cast<std::size_t>(pal::ProcessInfo::activeProcessorCount());
  for (const char* key :
       {kMZRNetworkZWEOperationQueueKey, kMZRNetworkResourceOperationQueueKey, kMZRIOFileOperationQueueKey}) {
    // Writes to the map directly because setOperationQueue() throws for these keys. No barrier is
    // needed, as no other thread can reach the manager during construction.
    operationQueues_.emplace(key, std::make_shared<MZROperationQueue>(width));
  }
}

pal::Ref<pal::DispatchQueue> MZRMultiThreadManager::queueForIdentifier(
    std::optional<std::string> name,
    bool isSerial,
    pal::QualityOfService qos,
    pal::Ref<pal::DispatchQueue> targetQueue) {
  // A default name is drawn only when no name is given, so named queues leave the counters
  // untouched. An empty string still counts as a name and is used as the label.
  std::string label =
      name ? std::move(*name)
           : (isSerial ? dequeueDefaultSerialQueueName() : dequeueDefaultConcurrentQueueName());
  return isSerial ? pal::DispatchQueue::makeSerial(std::move(label), qos, std::move(targetQueue))
                  : pal::DispatchQueue::makeConcurrent(std::move(label), qos, std::move(targetQueue));
}

std::string MZRMultiThreadManager::dequeueDefaultSerialQueueName() {
  // fetch_add returns the value before the increment, so adding 1 makes the first label end in _1
  // and the second in _2. Concurrent callers get different numbers.
  return pal::format("com.wexmoor.KivoLive.Default.SerialQueue_%llu",
                     static_cast<unsigned long long>(serialQueueCounter.fetch_add(1) + 1));
}

std::string MZRMultiThreadManager::dequeueDefaultConcurrentQueueName() {
  return pal::format("com.wexmoor.KivoLive.Default.ConcurrentQueue_%llu",
                     static_cast<unsigned long long>(concurrentQueueCounter.fetch_add(1) + 1));
}

bool MZRMultiThreadManager::isReservedOperationQueueKey(std::string_view key) {
  return std::find(kReservedKeys.begin(), kReservedKeys.end(), key) != kReservedKeys.end();
}

// Both registries reserve the same keys, which lets executeBlockForQueueKey() send such a key to
// the operation queues without ambiguity.
bool MZRMultiThreadManager::isReservedQueueKey(std::string_view key) {
  return isReservedOperationQueueKey(key);
}

void MZRMultiThreadManager::addOperationQueue(const pal::Ref<MZROperationQueue>& queue,
                                              std::string_view key) {
  // Without the null check, a missing queue would reach setOperationQueue() and withdraw whatever
  // is registered under the key.
  if (queue && !key.empty()) {
    setOperationQueue(queue, key);
  }
}

void MZRMultiThreadManager::addQueue(const pal::Ref<pal::DispatchQueue>& queue, std::string_view key) {
  if (queue && !key.empty()) {
    setQueue(queue, key);
  }
}

void MZRMultiThreadManager::removeOperationQueueForKey(std::string_view key) {
  // Goes through the setter, so removing a reserved key throws as well, while removing an unknown
  // key does nothing.
  setOperationQueue(nullptr, key);
}

void MZRMultiThreadManager::removeQueueForKey(std::string_view key) {
  setQueue(nullptr, key);
}

void MZRMultiThreadManager::setOperationQueue(const pal::Ref<MZROperationQueue>& queue,
                                              std::string_view key) {
  if (key.empty()) {
    return;
  }
  // Checked before the registry is touched, so a refused call leaves it unchanged. A null queue is
  // refused too, which keeps the constructor's entries in place for the life of the manager.
  if (isReservedOperationQueueKey(key)) {
    throw pal::InternalInconsistencyException(
        pal::format("'%s' can not set operation queue '%s' for reserved key '%s'.", description().c_str(),
                    describe(queue).c_str(), std::string(key).c_str()));
  }
  // The barrier keeps lookups out while the map changes. Capturing by reference is sound because
  // the call returns only after the block has run.
  readWriteQueue_->barrierSync([&] {
    if (queue) {
      // Publishing under a key in use replaces the earlier queue; callers that already fetched
      // that one keep their reference to it.
      operationQueues_.insert_or_assign(std::string(key), queue);
    } else if (auto it = operationQueues_.find(key); it != operationQueues_.end()) {
      operationQueues_.erase(it);
    }
  });
}

void MZRMultiThreadManager::setQueue(const pal::Ref<pal::DispatchQueue>& queue, std::string_view key) {
  if (key.empty()) {
    return;
  }
  // This applies to dispatch queues as well, so queues_ never holds an entry under a reserved key.
  if (isReservedQueueKey(key)) {
    throw pal::InternalInconsistencyException(
        pal::format("'%s' can not set queue '%s' for reserved key '%s'.", description().c_str(),
                    describe(queue).c_str(), std::string(key).c_str()));
  }
  readWriteQueue_->barrierSync([&] {
    if (queue) {
      queues_.insert_or_assign(std::string(key), queue);
    } else if (auto it = queues_.find(key); it != queues_.end()) {
      queues_.erase(it);
    }
  });
}

pal::Ref<MZROperationQueue> MZRMultiThreadManager::operationQueueForKey(std::string_view key) const {
  pal::Ref<MZROperationQueue> found;
  if (key.empty()) {
    return found;
  }
  readWriteQueue_->sync([&] {
    if (auto it = operationQueues_.find(key); it != operationQueues_.end()) {
      // Takes a shared reference while the map is protected, so the queue stays alive for the
      // caller even if its key is withdrawn right afterwards.
      found = it->second;
    }
  });
  return found;
}

pal::Ref<pal::DispatchQueue> MZRMultiThreadManager::queueForKey(std::string_view key) const {
  pal::Ref<pal::DispatchQueue> found;
  if (key.empty()) {
    return found;
  }
  readWriteQueue_->sync([&] {
    if (auto it = queues_.find(key); it != queues_.end()) {
      found = it->second;
    }
  });
  return found;
}

MZRMultiThreadManager::OperationQueues MZRMultiThreadManager::allOperationQueues() const {
  OperationQueues copy;
  // The caller gets a snapshot: later registry changes don't show in it, but its entries refer to
  // the same queue objects.
  readWriteQueue_->sync([&] { copy = operationQueues_; });
  return copy;
}

MZRMultiThreadManager::Queues MZRMultiThreadManager::allQueues() const {
  Queues copy;
  readWriteQueue_->sync([&] { copy = queues_; });
  return copy;
}

std::size_t MZRMultiThreadManager::processThreadCount() {
  std::error_code ec;
  std::size_t count = 0;
  // The error_code overloads keep this from throwing. If the directory can't be opened the result
  // is 0, and if reading fails midway it is the count reached so far.
  for (std::filesystem::directory_iterator it("/proc/self/task", ec), end; !ec && it != end;
       it.increment(ec)) {
    ++count;
  }
  return count;
}

void MZRMultiThreadManager::startThreadCountDebug() {
  // The timer field is tested and set only on the main queue, so repeated or concurrent calls need
  // no lock and create a single timer.
  pal::DispatchQueue::main()->async([self = sharedFrom<MZRMultiThreadManager>()] {
    if (self->threadCountTimer_) {
      return;
    }
    self->threadCountTimer_ = pal::DispatchTimer::make(pal::DispatchQueue::main(), [] {
      // The comparison is strict: 100 threads pass silently and 101 log the warning, again on each
      // tick while the count stays that high.
      if (processThreadCount() > 100) {
        MZR_LOG_WARN("Thread explosion.");
      }
    });
    const auto tick = std::chrono::milliseconds(100);
    self->threadCountTimer_->schedule(tick, tick);
  });
}

pal::Ref<pal::DispatchQueue> MZRMultiThreadManager::netRequestQueue(std::optional<std::string> name) {
  // Every queue returned here targets the same serial queue, so blocks from different callers
  // still run one at a time, and a slow block delays the others. The remaining getters do the same
  // with their own shared queue.
  return queueForIdentifier(std::move(name), true, pal::QualityOfService::Default, networkSerialQueue_);
}

pal::Ref<pal::DispatchQueue> MZRMultiThreadManager::resourceDownloadQueue(std::optional<std::string> name) {
  return queueForIdentifier(std::move(name), true, pal::QualityOfService::Default,
                            resourceDownloadSerialQueue_);
}

pal::Ref<pal::DispatchQueue> MZRMultiThreadManager::timerQueue(std::optional<std::string> name) {
  return queueForIdentifier(std::move(name), true, pal::QualityOfService::Default, timerSerialQueue_);
}

pal::Ref<pal::DispatchQueue> MZRMultiThreadManager::playerNetworkQueue(std::optional<std::string> name) {
  return queueForIdentifier(std::move(name), true, pal::QualityOfService::Default, playerNetworkSerialQueue_);
}

pal::Ref<pal::DispatchQueue> MZRMultiThreadManager::asyncDisplayQueue(std::optional<std::string> name) {
  return queueForIdentifier(std::move(name), true, pal::QualityOfService::Default, asyncDisplaySerialQueue_);
}

pal::Ref<pal::DispatchQueue> MZRMultiThreadManager::backgroundQueue(std::optional<std::string> name) {
  return queueForIdentifier(std::move(name), true, pal::QualityOfService::Background, backgroundSerialQueue_);
}

void MZRMultiThreadManager::executeBlockForOperationQueueKey(const Block& block, std::string_view key) {
  // The lookup has finished before the block is submitted or run, so the block may itself publish
  // or withdraw queues. An empty key finds nothing and takes the direct path.
  if (auto queue = operationQueueForKey(key)) {
    queue->addOperation(block);
  } else {
    // Here the call returns only after the block has finished, and an exception from the block
    // reaches the caller.
    block();
  }
}

void MZRMultiThreadManager::executeBlockForQueueKey(const Block& block, std::string_view key) {
  // Must come first: queues_ has no reserved entries, so looking there would run the block on the
  // calling thread instead of on its operation queue.
  if (isReservedQueueKey(key)) {
    executeBlockForOperationQueueKey(block, key);
  } else if (auto queue = queueForKey(key)) {
    queue->async(block);
  } else {
    block();
  }
}

pal::Ref<pal::DispatchQueue> MZRReadWriteQueue() {
  // This is the same queue that guards both registries, so long work submitted here can hold up
  // registry lookups and changes.
  return MZRMultiThreadManager::defaultManager()->readWriteQueue();
}

pal::Ref<pal::DispatchQueue> MZRNetRequestQueue(std::optional<std::string> name) {
  return MZRMultiThreadManager::defaultManager()->netRequestQueue(std::move(name));
}

pal::Ref<pal::DispatchQueue> MZRResourceDownloadQueue(std::optional<std::string> name) {
  return MZRMultiThreadManager::defaultManager()->resourceDownloadQueue(std::move(name));
}

pal::Ref<pal::DispatchQueue> MZRTimerQueue(std::optional<std::string> name) {
  return MZRMultiThreadManager::defaultManager()->timerQueue(std::move(name));
}

pal::Ref<pal::DispatchQueue> MZRPlayerNetworkQueue(std::optional<std::string> name) {
  return MZRMultiThreadManager::defaultManager()->playerNetworkQueue(std::move(name));
}

pal::Ref<pal::DispatchQueue> MZRAsyncDisplayQueue(std::optional<std::string> name) {
  return MZRMultiThreadManager::defaultManager()->asyncDisplayQueue(std::move(name));
}

pal::Ref<pal::DispatchQueue> MZRBackgroundQueue(std::optional<std::string> name) {
  return MZRMultiThreadManager::defaultManager()->backgroundQueue(std::move(name));
}
