#pragma once
// pal::AnimationTimer: the time base of one running animation. It calls a frame callback with the linear
// progress about sixty times a second and an end callback once, exactly when the duration has passed, on
// the run loop of the thread that started it and on the current pal::Clock (a ManualClock in tests).

#include <functional>

#include "pal/dispatch/Clock.h"
#include "pal/dispatch/RunLoop.h"

namespace pal {

class AnimationTimer {
 public:
  using Frame = std::function<void(double progress)>;
  using End = std::function<void()>;
  static constexpr Clock::Duration kFrameInterval = std::chrono::nanoseconds(16'666'667);

  AnimationTimer() = default;
  ~AnimationTimer() { cancel(); }
  AnimationTimer(const AnimationTimer&) = delete;
  AnimationTimer& operator=(const AnimationTimer&) = delete;

  // Starts timing `seconds` from now (a running timing is cancelled first). A duration of 0 or less, or
  // not a number, ends at the next turn of the run loop, without frames. The callbacks may cancel or
  // restart the timer.
  void start(double seconds, Frame frame, End end);
  // Stops without calling either callback again and releases them.
  void cancel();
  bool isRunning() const { return running_; }
  // Linear progress at the clock's now: 0 before the start, 1 once the duration has passed.
  double progress() const;

 private:
  RunLoop::Timer frameTimer_;
  RunLoop::Timer endTimer_;
  Clock::TimePoint begin_{};
  Clock::Duration duration_{};
  bool running_ = false;
};

}  // namespace pal
