#pragma once
// MZRAnimator: runs a block in an animation context of a given duration, with an optional completion
// that runs once every animation the block began has ended.

#include <functional>

#include "pal/ui/AnimationContext.h"

class MZRAnimator {
 public:
  using AnimationBlock = std::function<void(pal::AnimationContext& context)>;
  using CompletionBlock = std::function<void()>;

  static void animateWithDuration(double seconds,
                                  const AnimationBlock& animation,
                                  CompletionBlock completion);
  static void animateWithDuration(double seconds, const AnimationBlock& animation);
};
