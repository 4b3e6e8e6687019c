#pragma once
// pal::WorkerPool: the threads that run global and concurrent queue work. Jobs of a higher quality of service
// start first. A thread is added whenever work waits and no thread is idle (up to a cap), so work that blocks
// on other work (a sync into another queue) does not starve the pool; idle threads leave after a while.

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

#include "pal/dispatch/QualityOfService.h"

namespace pal {

class WorkerPool {
 public:
  using Job = std::function<void()>;
  static constexpr std::size_t kMaxThreads = 64;

  static WorkerPool& shared();
  WorkerPool() = default;
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(QualityOfService qos, Job job);

 private:
  void workerMain();
  bool takeJob(Job& job);  // with mutex_ held

  std::mutex mutex_;
  std::condition_variable workAvailable_;
  std::array<std::deque<Job>, kQualityOfServiceClassCount> bands_;  // by rank, most urgent first
  std::size_t queued_ = 0;
  std::size_t threads_ = 0;
  std::size_t idle_ = 0;
};

}  // namespace pal
