#pragma once
// pal::DispatchTimer: a one-shot or repeating timer whose handler runs on a dispatch queue. The timer runs
// while someone holds it; dropping the last reference or cancel() stops it.

#include <functional>
#include <mutex>
#include <optional>

#include "pal/dispatch/Clock.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Object.h"

namespace pal {

class DispatchTimer : public Object {
 public:
  static Ref<DispatchTimer> make(Ref<DispatchQueue> queue, DispatchQueue::Block handler);

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  DispatchTimer(PrivateTag, Ref<DispatchQueue> queue, DispatchQueue::Block handler);
  ~DispatchTimer() override;

  // Arms the timer on the current clock: first after `delay`, then every `interval` when one is given.
  // Arming again replaces the earlier schedule. A repeating timer whose handler is still waiting on the
  // queue when the next tick comes merges the two ticks into one.
  void schedule(Clock::Duration delay, std::optional<Clock::Duration> interval = std::nullopt);
  // After cancel() no handler starts (one already running finishes); the timer cannot be armed again.
  void cancel();
  bool isCancelled() const;

 private:
  void fire(std::uint64_t generation);
  void arm(Clock::TimePoint deadline);  // with mutex_ held

  const Ref<DispatchQueue> queue_;
  const DispatchQueue::Block handler_;

  mutable std::mutex mutex_;
  Clock* clock_ = nullptr;
  Clock::Timer clockTimer_;
  Clock::TimePoint deadline_{};
  std::optional<Clock::Duration> interval_;
  std::uint64_t generation_ = 0;  // an arming; firings of earlier armings are ignored
  bool cancelled_ = false;
  bool deliveryPending_ = false;
};

}  // namespace pal
