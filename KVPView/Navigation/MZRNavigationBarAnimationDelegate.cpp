/*
 * Passes an animation's stop on to the stored block through the main queue.
 */
#include "KVPView/Navigation/MZRNavigationBarAnimationDelegate.h"

#include "pal/dispatch/DispatchQueue.h"

pal::Ref<MZRNavigationBarAnimationDelegate>
MZRNavigationBarAnimationDelegate::delegateWithAnimationStopHandle(StopHandle handle) {
  return std::make_shared<MZRNavigationBarAnimationDelegate>(std::move(handle));
}

void MZRNavigationBarAnimationDelegate::animationDidStop(const pal::Ref<pal::PropertyAnimation>& animation,
                                                         bool finished) {
  if (!stopHandle_) {
    return;
  }
  // The block is copied into the task because animateTitle's stop handler drops its reference to
  // the delegate right after this call.
  pal::DispatchQueue::main()->async(
      [handle = stopHandle_, animation, finished] { handle(animation, finished); });
}
