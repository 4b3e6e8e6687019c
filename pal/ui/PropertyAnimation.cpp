#include "pal/ui/PropertyAnimation.h"

namespace pal {

Ref<PropertyAnimation> PropertyAnimation::make(std::string keyPath) {
  return std::make_shared<PropertyAnimation>(std::move(keyPath));
}

PropertyAnimation::~PropertyAnimation() = default;

Ref<PropertyAnimation> PropertyAnimation::copy() const {
  Ref<PropertyAnimation> other = make(keyPath_);
  other->from_ = from_;
  other->to_ = to_;
  other->duration_ = duration_;
  other->timing_ = timing_;
  other->fillsForwards_ = fillsForwards_;
  other->removedOnCompletion_ = removedOnCompletion_;
  return other;
}

void PropertyAnimation::run(AnimationValue modelValue, Setter setter) {
  if (isRunning()) {
    stop();
  }
  model_ = std::move(modelValue);
  setter_ = std::move(setter);
  ended_ = false;
  if (setter_) {
    setter_(valueAt(0));
  }
  // The end timer holds the animation while it runs, so nobody else has to; when the end can no longer
  // come (its clock or its run loop's thread went first) the run loop lets go of it and it goes too.
  timer_.start(
      duration_,
      [this](double progress) {
        if (setter_) {
          setter_(valueAt(progress));
        }
      },
      [this, self = sharedFrom<PropertyAnimation>()] { finish(true); });
}

void PropertyAnimation::stop() {
  if (isRunning()) {
    // Cancelling lets go of the end timer's hold, which may have been the last one.
    const Ref<PropertyAnimation> self = sharedFrom<PropertyAnimation>();
    timer_.cancel();
    finish(false);
  }
}

void PropertyAnimation::finish(bool finished) {
  ended_ = true;
  if (setter_) {
    setter_(afterEndValue());
  }
  if (stopHandler_) {
    StopHandler handler = stopHandler_;
    handler(*this, finished);
  }
}

AnimationValue PropertyAnimation::valueAt(double progress) const {
  const AnimationValue fallback = model_ ? *model_ : (to_ ? *to_ : (from_ ? *from_ : AnimationValue{0.0}));
  const AnimationValue from = from_ ? *from_ : fallback;
  const AnimationValue to = to_ ? *to_ : fallback;
  return interpolate(from, to, timing_.valueAt(progress));
}

AnimationValue PropertyAnimation::afterEndValue() const {
  if (fillsForwards_ && !removedOnCompletion_) {
    return valueAt(1);
  }
  return model_ ? *model_ : valueAt(1);
}

AnimationValue PropertyAnimation::presentationValue() const {
  if (isRunning()) {
    return valueAt(timer_.progress());
  }
  if (ended_) {
    return afterEndValue();
  }
  return model_ ? *model_ : valueAt(0);
}

}  // namespace pal
