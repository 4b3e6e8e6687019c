#pragma once
// MZRNavigationBarAnimationDelegate: hears a title animation stop and runs its block, always later on the
// main queue, with the animation and whether it finished (also when it was replaced before the end).

#include <functional>

#include "pal/ui/PropertyAnimation.h"

class MZRNavigationBarAnimationDelegate : public pal::Object {
 public:
  using StopHandle = std::function<void(const pal::Ref<pal::PropertyAnimation>& animation, bool finished)>;

  static pal::Ref<MZRNavigationBarAnimationDelegate> delegateWithAnimationStopHandle(StopHandle handle);
  explicit MZRNavigationBarAnimationDelegate(StopHandle handle) : stopHandle_(std::move(handle)) {}

  void animationDidStop(const pal::Ref<pal::PropertyAnimation>& animation, bool finished);
  const StopHandle& stopHandle() const { return stopHandle_; }

  std::string className() const override { return "MZRNavigationBarAnimationDelegate"; }

 private:
  StopHandle stopHandle_;
};
