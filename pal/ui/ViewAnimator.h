#pragma once
// pal::ViewAnimator: a view's animator proxy. Inside an animation context with a duration, its setters
// animate the view's frame, alpha (its layer's opacity) or a property of the view's own from the current
// value to the new one and count towards the context's completion; outside a context, or with duration 0,
// they set the value at once. A new change of a property replaces the animation running on it. Main
// thread only.

#include <string>

#include "pal/ui/AnimationValue.h"
#include "pal/ui/PropertyAnimation.h"
#include "pal/ui/View.h"

namespace pal {

class ViewAnimator {
 public:
  explicit ViewAnimator(Ref<View> view) : view_(std::move(view)) {}

  void setFrame(Rect frame);
  void setFrameOrigin(Point origin);
  // Makes the view layer-backed when it is not.
  void setAlphaValue(double alpha);
  // A property of the view's own, animated only when the view is an AnimatablePropertyContainer with an
  // animation for the key.
  void setValue(const std::string& key,
                const AnimationValue& current,
                const AnimationValue& target,
                const PropertyAnimation::Setter& setter);

  // The animation the proxy runs on the view's key, or nullptr.
  static Ref<PropertyAnimation> runningAnimation(const View& view, const std::string& key);

 private:
  void animate(const std::string& key,
               Ref<PropertyAnimation> animation,
               const AnimationValue& current,
               const AnimationValue& target,
               const PropertyAnimation::Setter& setter);

  Ref<View> view_;
};

}  // namespace pal
