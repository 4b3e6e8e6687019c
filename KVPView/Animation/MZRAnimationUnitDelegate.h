#pragma once
// MZRAnimationUnitDelegate: hears when an animation unit has finished playing (optional).

class MZRAnimationUnit;

class MZRAnimationUnitDelegate {
 public:
  virtual ~MZRAnimationUnitDelegate() = default;
  virtual void animationUnitDidCompleteAnimation(MZRAnimationUnit& /*unit*/) {}
};
