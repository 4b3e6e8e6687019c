#pragma once
// MZRAnimationUnit: one timed step of a frame animation: a block that changes animatable properties in an
// animation context of the unit's duration, and a block to run when the step has finished. Main thread.

#include <functional>
#include <optional>
#include <string>

#include "KVPView/Animation/MZRAnimationUnitDelegate.h"
#include "KVPView/Animation/MZRAnimator.h"
#include "pal/foundation/Object.h"

class MZRAnimationUnit : public pal::Object {
 public:
  using AnimationBlock = MZRAnimator::AnimationBlock;
  using CompleteBlock = std::function<void()>;

  // Duration 0, empty blocks, freeWhenDone, no identifier.
  static pal::Ref<MZRAnimationUnit> make();
  static pal::Ref<MZRAnimationUnit> make(double duration,
                                         AnimationBlock animation,
                                         CompleteBlock completeHandler,
                                         bool freeWhenDone,
                                         std::optional<std::string> identifier);
  MZRAnimationUnit(double duration,
                   AnimationBlock animation,
                   CompleteBlock completeHandler,
                   bool freeWhenDone,
                   std::optional<std::string> identifier);

  // Drops both blocks.
  void free();
  // Animates the block for the duration, then runs the complete block, tells the delegate and frees the
  // blocks when freeWhenDone. A unit that has nothing to animate (duration 0 or no animation block)
  // finishes the same way at the run loop's next turn, so that a group holding it goes on.
  void play();

  bool freeWhenDone() const { return freeWhenDone_; }
  double duration() const { return duration_; }
  const std::optional<std::string>& identifier() const { return identifier_; }
  pal::Weak<MZRAnimationUnitDelegate> delegate() const { return delegate_; }
  void setDelegate(pal::Weak<MZRAnimationUnitDelegate> delegate) { delegate_ = std::move(delegate); }
  const AnimationBlock& animationBlock() const { return animationBlock_; }
  void setAnimationBlock(AnimationBlock block) { animationBlock_ = std::move(block); }
  const CompleteBlock& completeBlock() const { return completeBlock_; }
  void setCompleteBlock(CompleteBlock block) { completeBlock_ = std::move(block); }

  std::string className() const override { return "MZRAnimationUnit"; }

 private:
  void finish(const pal::Weak<MZRAnimationUnitDelegate>& delegate);

  bool freeWhenDone_ = true;
  double duration_ = 0;
  pal::Weak<MZRAnimationUnitDelegate> delegate_;
  std::optional<std::string> identifier_;
  AnimationBlock animationBlock_;
  CompleteBlock completeBlock_;
};
