#pragma once
// pal::ViewAnimation: moves and resizes views from a start frame to an end frame and fades them in or
// out, over a duration along a curve; tells a delegate whether it ended or was stopped. A view that fades
// out is hidden at the end (its opacity restored); one that fades in is shown at the start. Main thread
// only; timed on the current run loop and pal::Clock.

#include <optional>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/ui/AnimationTimer.h"
#include "pal/ui/TimingFunction.h"
#include "pal/ui/View.h"

namespace pal {

class ViewAnimation : public Object {
 public:
  enum class Effect { None, FadeIn, FadeOut };
  struct Description {
    Weak<View> target;
    std::optional<Rect> startFrame;  // absent: the target's frame when the animation starts
    std::optional<Rect> endFrame;    // absent: the frame stays
    Effect effect = Effect::None;
  };
  class Delegate {
   public:
    virtual ~Delegate() = default;
    virtual void animationDidStop(ViewAnimation& /*animation*/) {}
    virtual void animationDidEnd(ViewAnimation& /*animation*/) {}
  };
  static constexpr double kDefaultDuration = 0.5;

  static Ref<ViewAnimation> make(std::vector<Description> descriptions);
  explicit ViewAnimation(std::vector<Description> descriptions) : descriptions_(std::move(descriptions)) {}
  ~ViewAnimation() override;

  const std::vector<Description>& descriptions() const { return descriptions_; }
  double duration() const { return duration_; }
  void setDuration(double seconds) { duration_ = seconds; }
  const TimingFunction& curve() const { return curve_; }
  void setCurve(TimingFunction curve) { curve_ = curve; }
  // Held weakly.
  void setDelegate(Weak<Delegate> delegate) { delegate_ = std::move(delegate); }

  // Puts every target at its start state and starts; its end timer keeps it alive until it ends or is
  // stopped (or until the end can no longer come: the clock or the run loop's thread went first). Starting
  // a running animation does nothing.
  void startAnimation();
  // Leaves the targets where they are and tells the delegate animationDidStop; nothing when not running.
  void stopAnimation();
  bool isAnimating() const { return timer_.isRunning(); }
  // Linear progress from 0 to 1.
  double currentProgress() const { return timer_.progress(); }

  std::string className() const override { return "pal::ViewAnimation"; }

 private:
  struct Track {
    Weak<View> target;
    Rect start;
    std::optional<Rect> end;
    Effect effect;
  };
  void apply(double progress);
  void end();

  std::vector<Description> descriptions_;
  std::vector<Track> tracks_;
  double duration_ = kDefaultDuration;
  TimingFunction curve_ = TimingFunction::easeInEaseOut();
  Weak<Delegate> delegate_;
  AnimationTimer timer_;
};

}  // namespace pal
