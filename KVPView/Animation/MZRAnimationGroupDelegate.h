#pragma once
// MZRAnimationGroupDelegate: hears when an animation group has played to its end or has stopped
// (both optional).

class MZRAnimationGroup;

class MZRAnimationGroupDelegate {
 public:
  virtual ~MZRAnimationGroupDelegate() = default;
  virtual void animationGroupDidCompleteAnimation(MZRAnimationGroup& /*group*/) {}
  virtual void animationGroupDidStopAnimation(MZRAnimationGroup& /*group*/) {}
};
