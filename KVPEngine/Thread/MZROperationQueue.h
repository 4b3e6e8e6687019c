#pragma once
// MZROperationQueue: runs blocks on worker threads, at most maxConcurrentOperationCount of them at a time,
// starting them in the order they were added.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

#include "pal/foundation/Object.h"

class MZROperationQueue : public pal::Object {
 public:
  using Block = std::function<void()>;

  explicit MZROperationQueue(std::size_t maxConcurrentOperationCount = 1);

  std::size_t maxConcurrentOperationCount() const;
  // At least 1.
  void setMaxConcurrentOperationCount(std::size_t count);

  void addOperation(Block block);
  // Blocks until every operation added so far has finished.
  void waitUntilAllOperationsAreFinished();
  // Operations added and not yet finished.
  std::size_t operationCount() const;

  std::string className() const override { return "NSOperationQueue"; }

 private:
  void startWhatFits();  // with mutex_ held
  void finishOne();

  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::deque<Block> waiting_;
  std::size_t running_ = 0;
  std::size_t maxConcurrent_;
};
