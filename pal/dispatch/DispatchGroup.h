#pragma once
// pal::DispatchGroup: tracks a set of work items; waiters and notify blocks go on when all have left.

#include <functional>
#include <memory>

#include "pal/dispatch/DispatchQueue.h"
#include "pal/dispatch/DispatchTime.h"
#include "pal/foundation/Object.h"

namespace pal {

class DispatchGroup : public Object {
 public:
  DispatchGroup();
  ~DispatchGroup() override;

  void enter();
  // Leaving more often than entering is a programming error: InternalInconsistencyException.
  void leave();
  // Submits `block` to `queue` as a member of the group.
  void async(const Ref<DispatchQueue>& queue, DispatchQueue::Block block);
  // Submits `block` to `queue` once the group is empty (at once when it is empty now).
  void notify(const Ref<DispatchQueue>& queue, DispatchQueue::Block block);
  // Waits until the group is empty; answers false when the deadline came first.
  bool wait(DispatchTime deadline = DispatchTime::forever());
  bool wait(Clock::Duration timeout) { return wait(DispatchTime::after(timeout)); }

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace pal
