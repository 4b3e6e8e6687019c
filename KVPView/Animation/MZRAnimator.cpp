/*
 * Wraps the animation context so that the duration is set before the caller's block makes its
 * changes; an empty block is skipped.
 */
#include "KVPView/Animation/MZRAnimator.h"

void MZRAnimator::animateWithDuration(double seconds,
                                      const AnimationBlock& animation,
                                      CompletionBlock completion) {
  pal::AnimationContext::runAnimationGroup(
      [&](pal::AnimationContext& context) {
        context.setDuration(seconds);
        if (animation) {
          animation(context);
        }
      },
      std::move(completion));
}

void MZRAnimator::animateWithDuration(double seconds, const AnimationBlock& animation) {
  animateWithDuration(seconds, animation, nullptr);
}
