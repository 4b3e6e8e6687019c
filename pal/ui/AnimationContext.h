#pragma once
// pal::AnimationContext: groups the animated changes a block makes (through view animator proxies) under
// one duration and curve, and calls a completion once every animation begun in the group has ended.
// Groups nest per thread; main thread only in practice.

#include <functional>
#include <memory>

#include "pal/ui/TimingFunction.h"

namespace pal {

class AnimationContext {
 public:
  using Changes = std::function<void(AnimationContext& context)>;
  using Completion = std::function<void()>;
  static constexpr double kDefaultDuration = 0.25;

  // Runs `changes` inside a new group. The completion runs once, on this thread's run loop, after the
  // last animation begun in the group has ended; when none was begun, at the run loop's next turn. It
  // never runs inside runAnimationGroup itself.
  static void runAnimationGroup(const Changes& changes, Completion completion = {});
  // The innermost group of the calling thread, or nullptr outside every group.
  static AnimationContext* currentContext();

  // Seconds; 0.25 unless the block changes it. With 0 the animator proxies change their values at once.
  double duration() const { return duration_; }
  void setDuration(double seconds) { duration_ = seconds; }
  const TimingFunction& timingFunction() const { return timing_; }
  void setTimingFunction(TimingFunction timing) { timing_ = timing; }

  // An animation begun in this group calls the answer once when it ends; the group's completion waits
  // for every such call.
  std::function<void()> beginAnimation();

  struct Group;
  AnimationContext(const AnimationContext&) = delete;
  AnimationContext& operator=(const AnimationContext&) = delete;

 private:
  explicit AnimationContext(std::shared_ptr<Group> group) : group_(std::move(group)) {}

  double duration_ = kDefaultDuration;
  TimingFunction timing_ = TimingFunction::defaultCurve();
  std::shared_ptr<Group> group_;
};

}  // namespace pal
