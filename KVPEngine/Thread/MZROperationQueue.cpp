/*
 * Passes waiting blocks to the global dispatch queue while fewer than maxConcurrent_ are running;
 * each finished block frees a slot and starts the next. One mutex guards all the state and is not
 * held while a block runs, so blocks may add operations.
 */
#include "KVPEngine/Thread/MZROperationQueue.h"

#include <algorithm>

#include "pal/dispatch/DispatchQueue.h"

MZROperationQueue::MZROperationQueue(std::size_t maxConcurrentOperationCount)
    : maxConcurrent_(std::max<std::size_t>(1, maxConcurrentOperationCount)) {}

std::size_t MZROperationQueue::maxConcurrentOperationCount() const {
  std::lock_guard lock(mutex_);
  return maxConcurrent_;
}

void MZROperationQueue::setMaxConcurrentOperationCount(std::size_t count) {
  std::lock_guard lock(mutex_);
  // Raising the limit starts waiting blocks at once; lowering it lets running ones finish.
  maxConcurrent_ = std::max<std::size_t>(1, count);
  startWhatFits();
}

void MZROperationQueue::addOperation(Block block) {
  std::lock_guard lock(mutex_);
  waiting_.push_back(std::move(block));
  startWhatFits();
}

void MZROperationQueue::startWhatFits() {
  while (running_ < maxConcurrent_ && !waiting_.empty()) {
    Block block = std::move(waiting_.front());
    waiting_.pop_front();
    ++running_;
    // The queue stays alive while its operations run.
    auto self = sharedFrom<MZROperationQueue>();
    pal::DispatchQueue::global()->async([self, block = std::move(block)] {
      try {
        block();
      } catch (...) {
        // Frees the slot before rethrowing, otherwise a throwing block would shrink the capacity
        // for good.
        self->finishOne();
        throw;
      }
      self->finishOne();
    });
  }
}

void MZROperationQueue::finishOne() {
  std::lock_guard lock(mutex_);
  --running_;
  startWhatFits();
  if (running_ == 0 && waiting_.empty()) {
    idle_.notify_all();
  }
}

void MZROperationQueue::waitUntilAllOperationsAreFinished() {
  std::unique_lock lock(mutex_);
  // Must not be called from one of this queue's operations, which counts as running and would wait
  // for itself.
  idle_.wait(lock, [this] { return running_ == 0 && waiting_.empty(); });
}

std::size_t MZROperationQueue::operationCount() const {
  std::lock_guard lock(mutex_);
  return running_ + waiting_.size();
}
