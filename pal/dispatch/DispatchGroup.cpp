/*
 * Counts work items in a shared state and releases waiters and notify blocks when the count falls
 * to zero. Calls to enter() and leave() must pair up; async() does the pairing itself around the
 * block. The last leave() wakes the threads in wait() and submits the stored notify blocks to
 * their queues.
 */
#include "pal/dispatch/DispatchGroup.h"

#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "pal/foundation/Exception.h"

namespace pal {

struct DispatchGroup::State {
  std::mutex mutex;
  std::condition_variable emptied;
  long members = 0;
  std::vector<std::pair<Ref<DispatchQueue>, DispatchQueue::Block>> notifications;

  void leave();
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

DispatchGroup::~DispatchGroup() = default;

void DispatchGroup::enter() {
  std::lock_guard lock(state_->mutex);
  ++state_->members;
}

void DispatchGroup::leave() {
  state_->leave();
}

void DispatchGroup::State::leave() {
  std::vector<std::pair<Ref<DispatchQueue>, DispatchQueue::Block>> due;
  {
    std::lock_guard lock(mutex);
    if (members == 0) {
      throw InternalInconsistencyException("a dispatch group was left more often than it was entered");
    }
    if (--members > 0) {
      return;
    }
    // Swapping the list out under the lock hands each block over once. The blocks are submitted
    // after the lock is released, since async() takes queue locks and a block may use this group
    // again.
    due.swap(notifications);
    emptied.notify_all();
  }
  for (auto& [queue, block] : due) {
    queue->async(std::move(block));
  }
}

void DispatchGroup::async(const Ref<DispatchQueue>& queue, DispatchQueue::Block block) {
  enter();
  // The block holds the group's state, not the group: a group may be dropped while its work runs.
  queue->async([state = state_, block = std::move(block)] {
    // The destructor leaves the group even when block() throws, so waiters are not left hanging.
    struct Leave {
      State& state;
      ~Leave() { state.leave(); }
    } leave{*state};
    block();
  });
}

void DispatchGroup::notify(const Ref<DispatchQueue>& queue, DispatchQueue::Block block) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->members > 0) {
      state_->notifications.emplace_back(queue, std::move(block));
      return;
    }
  }
  queue->async(std::move(block));
}

bool DispatchGroup::wait(DispatchTime deadline) {
  std::unique_lock lock(state_->mutex);
  return waitUntil(lock, state_->emptied, state_, deadline.deadline(),
                   [this] { return state_->members == 0; });
}

}  // namespace pal
