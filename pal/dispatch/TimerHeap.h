#pragma once
// TimerHeap: the pending entries of a clock, earliest deadline first and, for equal deadlines, in the order
// they were scheduled. Not thread-safe: the owning clock guards it.

#include <cstdint>
#include <memory>
#include <queue>
#include <vector>

#include "pal/dispatch/Clock.h"

namespace pal {

class TimerHeap {
 public:
  using EntryRef = std::shared_ptr<Clock::Timer::Entry>;

  Clock::Timer add(Clock::TimePoint deadline, Clock::Action action) {
    auto entry = std::make_shared<Clock::Timer::Entry>(deadline, nextSequence_++, std::move(action));
    heap_.push(entry);
    return Clock::Timer(entry);
  }

  // The earliest entry that has not been cancelled, dropping cancelled ones on the way; null when none.
  EntryRef earliest() {
    while (!heap_.empty() && !heap_.top()->isPending()) {
      heap_.pop();
    }
    return heap_.empty() ? nullptr : heap_.top();
  }

  void pop() { heap_.pop(); }

  // Empties the heap, handing back every entry (cancelled ones too) so the caller can cancel them
  // outside its lock.
  std::vector<EntryRef> takeAll() {
    std::vector<EntryRef> all;
    all.reserve(heap_.size());
    while (!heap_.empty()) {
      all.push_back(heap_.top());
      heap_.pop();
    }
    return all;
  }

  std::size_t pendingCount() {
    std::size_t count = 0;
    std::vector<EntryRef> kept;
    while (!heap_.empty()) {
      if (heap_.top()->isPending()) {
        ++count;
        kept.push_back(heap_.top());
      }
      heap_.pop();
    }
    for (auto& entry : kept) {
      heap_.push(std::move(entry));
    }
    return count;
  }

 private:
  struct Later {
    bool operator()(const EntryRef& a, const EntryRef& b) const {
      if (a->deadline != b->deadline) {
        return a->deadline > b->deadline;
      }
      return a->sequence > b->sequence;
    }
  };
  std::priority_queue<EntryRef, std::vector<EntryRef>, Later> heap_;
  std::uint64_t nextSequence_ = 0;
};

}  // namespace pal
