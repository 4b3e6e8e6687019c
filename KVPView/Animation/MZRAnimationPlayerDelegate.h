#pragma once
// MZRAnimationPlayerDelegate: hears when every group an animation player started has ended, completed or
// stopped (both optional).

class MZRAnimationPlayer;

class MZRAnimationPlayerDelegate {
 public:
  virtual ~MZRAnimationPlayerDelegate() = default;
  virtual void animationPlayerDidCompleteAnimation(MZRAnimationPlayer& /*player*/) {}
  virtual void animationPlayerDidStopAnimation(MZRAnimationPlayer& /*player*/) {}
};
