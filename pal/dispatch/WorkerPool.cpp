#include "pal/dispatch/WorkerPool.h"

#include <pthread.h>

#include <chrono>
#include <thread>

#include "pal/dispatch/ThreadStartHook.h"
#include "pal/foundation/NoDestructor.h"

namespace pal {

namespace {
// Real time, not the dispatch clock: how long a spare thread lingers is no part of the program's timing.
constexpr auto kIdleLifetime = std::chrono::seconds(5);
}  // namespace

WorkerPool& WorkerPool::shared() {
  static NoDestructor<WorkerPool> instance;
  return instance.get();
}

void WorkerPool::submit(QualityOfService qos, Job job) {
  std::lock_guard lock(mutex_);
  bands_[qualityOfServiceRank(qos)].push_back(std::move(job));
  ++queued_;
  if (queued_ > idle_ && threads_ < kMaxThreads) {
    ++threads_;
    // Pool threads serve the process-wide pool, which is never destroyed; they end on their own when idle.
    std::thread([this] { workerMain(); }).detach();
  } else {
    workAvailable_.notify_one();
  }
}

bool WorkerPool::takeJob(Job& job) {
  for (auto& band : bands_) {
    if (!band.empty()) {
      job = std::move(band.front());
      band.pop_front();
      --queued_;
      return true;
    }
  }
  return false;
}

void WorkerPool::workerMain() {
  pthread_setname_np(pthread_self(), "pal.worker");
  ThreadStartHook::run();
  std::unique_lock lock(mutex_);
  while (true) {
    Job job;
    if (!takeJob(job)) {
      ++idle_;
      bool woke = workAvailable_.wait_for(lock, kIdleLifetime, [this] { return queued_ > 0; });
      --idle_;
      if (!woke) {
        --threads_;
        return;
      }
      continue;
    }
    lock.unlock();
    job();
    job = nullptr;  // release the job's captures before taking the lock again
    lock.lock();
  }
}

}  // namespace pal
