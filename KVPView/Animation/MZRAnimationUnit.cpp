/*
 * Plays one animation step and reports its end along a single path, whether or not there was
 * anything to animate. play() hands the animation block to MZRAnimator, or sets a zero-delay
 * timer, and both lead to finish(), which runs the complete block, tells the delegate and then may
 * drop the blocks.
 */
#include "KVPView/Animation/MZRAnimationUnit.h"

#include "pal/dispatch/RunLoop.h"

pal::Ref<MZRAnimationUnit> MZRAnimationUnit::make() {
  return make(
      0, [](pal::AnimationContext&) {}, [] {}, true, std::nullopt);
}

pal::Ref<MZRAnimationUnit> MZRAnimationUnit::make(double duration,
                                                  AnimationBlock animation,
                                                  CompleteBlock completeHandler,
                                                  bool freeWhenDone,
                                                  std::optional<std::string> identifier) {
  return std::make_shared<MZRAnimationUnit>(duration, std::move(animation), std::move(completeHandler),
                                            freeWhenDone, std::move(identifier));
}

MZRAnimationUnit::MZRAnimationUnit(double duration,
                                   AnimationBlock animation,
                                   CompleteBlock completeHandler,
                                   bool freeWhenDone,
                                   std::optional<std::string> identifier)
    : freeWhenDone_(freeWhenDone),
      duration_(duration),
      identifier_(std::move(identifier)),
      animationBlock_(std::move(animation)),
      completeBlock_(std::move(completeHandler)) {}

// Releases whatever the blocks captured. A unit played again afterwards has no animation block, so
// it takes the timer path and still reports.
void MZRAnimationUnit::free() {
  animationBlock_ = nullptr;
  completeBlock_ = nullptr;
}

void MZRAnimationUnit::play() {
  // The delegate is the one of the moment play starts; the completion keeps the unit alive until it ran.
  pal::Weak<MZRAnimationUnitDelegate> delegate = delegate_;
  pal::Ref<MZRAnimationUnit> self = sharedFrom<MZRAnimationUnit>();
  if (duration_ != 0 && animationBlock_) {
    MZRAnimator::animateWithDuration(duration_, animationBlock_,
                                     [self, delegate] { self->finish(delegate); });
    return;
  }
  // Finishing through the run loop lets the caller of play() return first, and a row of empty
  // units does not nest calls on the stack.
  pal::RunLoop::current().scheduleTimer(pal::Clock::Duration::zero(),
                                        [self, delegate](pal::RunLoop::Timer&) { self->finish(delegate); });
}

void MZRAnimationUnit::finish(const pal::Weak<MZRAnimationUnitDelegate>& delegate) {
  if (completeBlock_) {
    // The copy keeps the block alive while it runs, even if it calls free() or sets a new complete
    // block on this unit.
    CompleteBlock block = completeBlock_;
    block();
  }
  if (pal::Ref<MZRAnimationUnitDelegate> d = delegate.lock()) {
    d->animationUnitDidCompleteAnimation(*this);
  }
  if (freeWhenDone_) {
    free();
  }
}
