#pragma once
// MZRPlayAnimationStrategy: delays that a group or player puts before a step starts (before-time) and
// before it hands over to the next step (after-time). A newer delayed start of one kind replaces the one
// still pending. Main thread; the delays are one-shot timers on the asking thread's run loop.

#include <functional>

#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Object.h"

class MZRPlayAnimationStrategy : public pal::Object {
 public:
  using Block = std::function<void()>;

  static pal::Ref<MZRPlayAnimationStrategy> make(double beforeTime = 0, double afterTime = 0);
  MZRPlayAnimationStrategy(double beforeTime, double afterTime) : before_(beforeTime), after_(afterTime) {}
  ~MZRPlayAnimationStrategy() override;
  // The same two times, no pending starts.
  pal::Ref<MZRPlayAnimationStrategy> copy() const;

  double before() const { return before_; }
  double after() const { return after_; }

  // A null block does nothing; with a delay of 0 the block runs before the call returns; otherwise it
  // runs after the delay, unless a newer call of the same kind came first or the strategy is gone.
  void startBefore(Block block);
  void startAfter(Block block);

  // The timer of the latest delayed start of each kind.
  const pal::RunLoop::Timer& beforeTimer() const { return beforeTimer_; }
  const pal::RunLoop::Timer& afterTimer() const { return afterTimer_; }

  std::string className() const override { return "MZRPlayAnimationStrategy"; }

 private:
  void start(double delay, pal::RunLoop::Timer& slot, Block block);

  double before_ = 0;
  double after_ = 0;
  pal::RunLoop::Timer beforeTimer_;
  pal::RunLoop::Timer afterTimer_;
};
