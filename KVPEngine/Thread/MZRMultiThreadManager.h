#pragma once
// MZRMultiThreadManager: the process-wide owner of the services' work queues. Six shared serial queues by
// purpose, each the target of fresh per-caller serial queues; and two registries (dispatch queues and
// operation queues) where code may publish queues under string keys, guarded by a concurrent read-write
// queue (lookups side by side, changes alone). Also the queue getters MZRNetRequestQueue() and friends.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "KVPEngine/Thread/MZROperationQueue.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/DispatchTimer.h"
#include "pal/foundation/Object.h"

inline constexpr char kMZRReadWriteQueueKey[] = "com.wexmoor.KivoLive.ReadWrite";
inline constexpr char kMZRNetworkZWEOperationQueueKey[] = "com.wexmoor.KivoLive.Network.ZWE";
inline constexpr char kMZRNetworkResourceOperationQueueKey[] = "com.wexmoor.KivoLive.Network.Resource";
inline constexpr char kMZRIOFileOperationQueueKey[] = "com.wexmoor.KivoLive.IO.File";

class MZRMultiThreadManager : public pal::Object {
 public:
  using Block = std::function<void()>;
  using OperationQueues = std::map<std::string, pal::Ref<MZROperationQueue>, std::less<>>;
  using Queues = std::map<std::string, pal::Ref<pal::DispatchQueue>, std::less<>>;

  // The shared manager, made once from any thread.
  static pal::Ref<MZRMultiThreadManager> defaultManager();
  // The shared manager (there is never a second one).
  static pal::Ref<MZRMultiThreadManager> init() { return defaultManager(); }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  explicit MZRMultiThreadManager(PrivateTag);

  // A new queue. Without a name it takes the next default name of its kind; with a target it runs through
  // that queue.
  pal::Ref<pal::DispatchQueue> queueForIdentifier(std::optional<std::string> name,
                                                  bool isSerial,
                                                  pal::QualityOfService qos,
                                                  pal::Ref<pal::DispatchQueue> targetQueue);
  pal::Ref<pal::DispatchQueue> queueForIdentifier(std::optional<std::string> name,
                                                  bool isSerial,
                                                  pal::Ref<pal::DispatchQueue> targetQueue) {
    return queueForIdentifier(std::move(name), isSerial, pal::QualityOfService::Default,
                              std::move(targetQueue));
  }

  // Publishing under one of the four reserved keys throws pal::InternalInconsistencyException. add* with
  // no queue does nothing; set* with no queue withdraws the key. An empty key counts as no key.
  void addOperationQueue(const pal::Ref<MZROperationQueue>& queue, std::string_view key);
  void addQueue(const pal::Ref<pal::DispatchQueue>& queue, std::string_view key);
  void removeOperationQueueForKey(std::string_view key);
  void removeQueueForKey(std::string_view key);
  void setOperationQueue(const pal::Ref<MZROperationQueue>& queue, std::string_view key);
  void setQueue(const pal::Ref<pal::DispatchQueue>& queue, std::string_view key);
  pal::Ref<MZROperationQueue> operationQueueForKey(std::string_view key) const;
  pal::Ref<pal::DispatchQueue> queueForKey(std::string_view key) const;
  OperationQueues allOperationQueues() const;
  Queues allQueues() const;

  static bool isReservedOperationQueueKey(std::string_view key);
  static bool isReservedQueueKey(std::string_view key);
  static std::string dequeueDefaultSerialQueueName();
  static std::string dequeueDefaultConcurrentQueueName();

  // Every 0.1 s on the main queue, warns "Thread explosion." while the process has more than 100 threads.
  void startThreadCountDebug();
  // The threads of this process, from /proc/self/task.
  static std::size_t processThreadCount();

  // Fresh serial queues targeting the shared queues (background class for backgroundQueue).
  pal::Ref<pal::DispatchQueue> netRequestQueue(std::optional<std::string> name);
  pal::Ref<pal::DispatchQueue> resourceDownloadQueue(std::optional<std::string> name);
  pal::Ref<pal::DispatchQueue> timerQueue(std::optional<std::string> name);
  pal::Ref<pal::DispatchQueue> playerNetworkQueue(std::optional<std::string> name);
  pal::Ref<pal::DispatchQueue> asyncDisplayQueue(std::optional<std::string> name);
  pal::Ref<pal::DispatchQueue> backgroundQueue(std::optional<std::string> name);

  // On the published operation queue, or at once on the calling thread when none is published.
  void executeBlockForOperationQueueKey(const Block& block, std::string_view key);
  // A reserved key: as executeBlockForOperationQueueKey. Otherwise asynchronously on the published queue,
  // or at once on the calling thread when none is published.
  void executeBlockForQueueKey(const Block& block, std::string_view key);

  const pal::Ref<pal::DispatchQueue>& readWriteQueue() const { return readWriteQueue_; }
  const pal::Ref<pal::DispatchQueue>& networkSerialQueue() const { return networkSerialQueue_; }
  const pal::Ref<pal::DispatchQueue>& resourceDownloadSerialQueue() const {
    return resourceDownloadSerialQueue_;
  }
  const pal::Ref<pal::DispatchQueue>& timerSerialQueue() const { return timerSerialQueue_; }
  const pal::Ref<pal::DispatchQueue>& playerNetworkSerialQueue() const { return playerNetworkSerialQueue_; }
  const pal::Ref<pal::DispatchQueue>& asyncDisplaySerialQueue() const { return asyncDisplaySerialQueue_; }
  const pal::Ref<pal::DispatchQueue>& backgroundSerialQueue() const { return backgroundSerialQueue_; }

  std::string className() const override { return "MZRMultiThreadManager"; }

 private:
  const pal::Ref<pal::DispatchQueue> readWriteQueue_;
  OperationQueues operationQueues_;  // guarded by readWriteQueue_
  Queues queues_;                    // guarded by readWriteQueue_
  const pal::Ref<pal::DispatchQueue> networkSerialQueue_;
  const pal::Ref<pal::DispatchQueue> resourceDownloadSerialQueue_;
  const pal::Ref<pal::DispatchQueue> timerSerialQueue_;
  const pal::Ref<pal::DispatchQueue> playerNetworkSerialQueue_;
  const pal::Ref<pal::DispatchQueue> asyncDisplaySerialQueue_;
  const pal::Ref<pal::DispatchQueue> backgroundSerialQueue_;
  pal::Ref<pal::DispatchTimer> threadCountTimer_;
};

// The read-write queue of the shared manager.
pal::Ref<pal::DispatchQueue> MZRReadWriteQueue();
// Each call makes a new serial queue (see the manager's getters of the same names).
pal::Ref<pal::DispatchQueue> MZRNetRequestQueue(std::optional<std::string> name = std::nullopt);
pal::Ref<pal::DispatchQueue> MZRResourceDownloadQueue(std::optional<std::string> name = std::nullopt);
pal::Ref<pal::DispatchQueue> MZRTimerQueue(std::optional<std::string> name = std::nullopt);
pal::Ref<pal::DispatchQueue> MZRPlayerNetworkQueue(std::optional<std::string> name = std::nullopt);
pal::Ref<pal::DispatchQueue> MZRAsyncDisplayQueue(std::optional<std::string> name = std::nullopt);
pal::Ref<pal::DispatchQueue> MZRBackgroundQueue(std::optional<std::string> name = std::nullopt);
