#pragma once
// pal::PropertyAnimation: a basic animation of one property ("position", "opacity", "frame",
// "backgroundColor", ...) from one value to another over a duration along a timing function. While it runs
// it drives the property through a setter, so what the target shows is the presentation value; the model
// value is what the property holds outside the animation. Main thread only (it times itself on the
// current run loop and pal::Clock).

#include <functional>
#include <optional>
#include <string>

#include "pal/foundation/Object.h"
#include "pal/ui/AnimationTimer.h"
#include "pal/ui/AnimationValue.h"
#include "pal/ui/TimingFunction.h"

namespace pal {

class PropertyAnimation : public Object {
 public:
  using Setter = std::function<void(const AnimationValue&)>;
  // Called once per run: finished is true when the duration ran out, false when stop() ended it.
  using StopHandler = std::function<void(PropertyAnimation& animation, bool finished)>;

  static Ref<PropertyAnimation> make(std::string keyPath = {});
  explicit PropertyAnimation(std::string keyPath) : keyPath_(std::move(keyPath)) {}
  ~PropertyAnimation() override;
  // A new animation with the same settings (key path, values, duration, curve, fill and removal), not
  // running and without the stop handler.
  Ref<PropertyAnimation> copy() const;

  const std::string& keyPath() const { return keyPath_; }
  // Absent from-value: the model value; absent to-value: the model value.
  const std::optional<AnimationValue>& fromValue() const { return from_; }
  void setFromValue(std::optional<AnimationValue> value) { from_ = std::move(value); }
  const std::optional<AnimationValue>& toValue() const { return to_; }
  void setToValue(std::optional<AnimationValue> value) { to_ = std::move(value); }
  // Seconds; 0.25 by default. A duration of 0 or less ends at the next turn of the run loop.
  double duration() const { return duration_; }
  void setDuration(double seconds) { duration_ = seconds; }
  const TimingFunction& timingFunction() const { return timing_; }
  void setTimingFunction(TimingFunction timing) { timing_ = timing; }
  // After the end: with fill-forwards and not removed on completion the target keeps showing the
  // to-value; otherwise it shows the model value again.
  bool fillsForwards() const { return fillsForwards_; }
  void setFillsForwards(bool fills) { fillsForwards_ = fills; }
  bool isRemovedOnCompletion() const { return removedOnCompletion_; }
  void setRemovedOnCompletion(bool removed) { removedOnCompletion_ = removed; }
  void setStopHandler(StopHandler handler) { stopHandler_ = std::move(handler); }

  // Runs the animation on a target whose property holds `modelValue` outside the animation: the setter
  // gets the from-value at once, the value along the curve at each frame and the after-end value at the
  // end. A running animation is stopped first. Its end timer keeps it alive until it ends; an end that
  // can never come (the clock or the run loop's thread went first) leaves it to its other owners.
  void run(AnimationValue modelValue, Setter setter);
  // Ends a running animation early: the target gets the after-end value and the stop handler hears false.
  void stop();
  bool isRunning() const { return timer_.isRunning(); }
  // What the target shows at the clock's now: along the curve while running, the after-end value once it
  // ended, the model value (or the from-value when there is no model yet) before it ran.
  AnimationValue presentationValue() const;

  std::string className() const override { return "pal::PropertyAnimation"; }

 private:
  AnimationValue valueAt(double progress) const;
  AnimationValue afterEndValue() const;
  void finish(bool finished);

  std::string keyPath_;
  std::optional<AnimationValue> from_;
  std::optional<AnimationValue> to_;
  double duration_ = 0.25;
  TimingFunction timing_ = TimingFunction::linear();
  bool fillsForwards_ = false;
  bool removedOnCompletion_ = true;
  StopHandler stopHandler_;

  std::optional<AnimationValue> model_;
  Setter setter_;
  bool ended_ = false;
  AnimationTimer timer_;
};

}  // namespace pal
