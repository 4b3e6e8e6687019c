/*
 * Turns clock timers into handler runs on a queue. schedule() arms a clock timer, the clock calls
 * fire(), and fire() re-arms a repeating timer before it passes a delivery to the queue. The
 * clock's action and the queued delivery hold the timer weakly, so a pending tick does not keep it
 * alive. mutex_ guards the schedule and is not held while the handler runs.
 */
#include "pal/dispatch/DispatchTimer.h"

#include <algorithm>

#include "pal/foundation/Exception.h"

namespace pal {

Ref<DispatchTimer> DispatchTimer::make(Ref<DispatchQueue> queue, DispatchQueue::Block handler) {
  if (!queue || !handler) {
    throw InvalidArgumentException("a dispatch timer needs a queue and a handler");
  }
  return std::make_shared<DispatchTimer>(PrivateTag(), std::move(queue), std::move(handler));
}

DispatchTimer::DispatchTimer(PrivateTag, Ref<DispatchQueue> queue, DispatchQueue::Block handler)
    : queue_(std::move(queue)), handler_(std::move(handler)) {}

DispatchTimer::~DispatchTimer() {
  clockTimer_.cancel();
}

void DispatchTimer::schedule(Clock::Duration delay, std::optional<Clock::Duration> interval) {
  std::lock_guard lock(mutex_);
  if (cancelled_) {
    return;
  }
  clockTimer_.cancel();
  ++generation_;
  clock_ = &Clock::current();
  interval_ = interval ? std::optional(std::max(*interval, Clock::kMinimumRepeatInterval)) : std::nullopt;
  arm(clock_->now() + delay);
}

void DispatchTimer::arm(Clock::TimePoint deadline) {
  deadline_ = deadline;
  std::weak_ptr<DispatchTimer> weak = sharedFrom<DispatchTimer>();
  clockTimer_ = clock_->schedule(deadline, [weak, generation = generation_] {
    if (auto timer = weak.lock()) {
      timer->fire(generation);
    }
  });
}

void DispatchTimer::cancel() {
  Clock::Timer pending;
  {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    pending = std::move(clockTimer_);
  }
  pending.cancel();
}

bool DispatchTimer::isCancelled() const {
  std::lock_guard lock(mutex_);
  return cancelled_;
}

// Called by the clock.
void DispatchTimer::fire(std::uint64_t generation) {
  bool finishNow;
  {
    std::lock_guard lock(mutex_);
    // A firing may already be under way when schedule() replaces it: armed as generation 1 and
    // re-armed as 2, the late call sees that 1 differs from 2 and does nothing.
    if (cancelled_ || generation != generation_) {
      return;
    }
    if (interval_) {
      arm(Clock::nextTick(deadline_, *interval_, clock_->now()));
    }
    if (deliveryPending_) {
      return;
    }
    deliveryPending_ = true;
    finishNow = clock_->runsActionsOnAdvancingThread();
  }
  // Delivered without mutex_, because under a manual clock the block can run inside this call and
  // lock it.
  std::weak_ptr<DispatchTimer> weak = sharedFrom<DispatchTimer>();
  queue_->deliverTimedBlock(
      [weak] {
        auto timer = weak.lock();
        if (!timer) {
          return;
        }
        {
          std::lock_guard lock(timer->mutex_);
          // Cleared before the handler runs, so a tick that comes during the handler gets a
          // delivery of its own.
          timer->deliveryPending_ = false;
          if (timer->cancelled_) {
            return;
          }
        }
        timer->handler_();
      },
      finishNow);
}

}  // namespace pal
