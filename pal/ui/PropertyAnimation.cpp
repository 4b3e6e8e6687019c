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
  keepAlive_ = sharedFrom<PropertyAnimation>();
  if (setter_) {
    setter_(valueAt(0));
  }
  timer_.start(
      duration_,
      [this](double progress) {
        if (setter_) {
          setter_(valueAt(progress));
        }
      },
      [this] { finish(true); });
}

void PropertyAnimation::stop() {
  if (isRunning()) {
    timer_.cancel();
    finish(false);
  }
}

void PropertyAnimation::finish(bool finished) {
  // Keeps this object alive through the handlers even when they drop the last other reference.
  Ref<PropertyAnimation> self = std::move(keepAlive_);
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
