#pragma once
// pal::AnimatablePropertyContainer: a view that says which of its own properties its animator proxy
// animates, and with what kind of animation, mixes this in.

#include <string_view>

#include "pal/ui/PropertyAnimation.h"

namespace pal {

class AnimatablePropertyContainer {
 public:
  virtual ~AnimatablePropertyContainer() = default;
  // The animation a change of `key` through the animator proxy runs (its duration and curve come from
  // the animation context), or nullptr to change the value at once.
  virtual Ref<PropertyAnimation> defaultAnimationForKey(std::string_view key) const = 0;
};

}  // namespace pal
