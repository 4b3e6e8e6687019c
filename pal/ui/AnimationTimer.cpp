/*
 * Times one animation with two run loop timers, a repeating one for frames and a one-shot for the
 * end. Progress is computed from the clock and the stored start rather than by counting frames, so
 * a late frame still reports the right value.
 */
#include "pal/ui/AnimationTimer.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace pal {

void AnimationTimer::start(double seconds, Frame frame, End end) {
  cancel();
  running_ = true;
  begin_ = Clock::current().now();
  const bool timed = std::isfinite(seconds) && seconds > 0;
  duration_ = timed ? std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(seconds))
                    : Clock::Duration::zero();
  // The end callback may destroy whatever owns this timer, so both blocks leave it alone once it ran.
  auto endOnce = std::make_shared<End>(std::move(end));
  if (timed && frame) {
    frameTimer_ = RunLoop::current().scheduleRepeatingTimer(
        kFrameInterval, [this, frame = std::move(frame)](RunLoop::Timer&) { frame(progress()); });
  }
  endTimer_ = RunLoop::current().scheduleTimer(duration_, [this, endOnce](RunLoop::Timer&) {
    frameTimer_.cancel();
    // Cleared before the callback runs, so a restart from inside it is not marked as stopped
    // afterwards.
    running_ = false;
    End run = std::move(*endOnce);
    if (run) {
      run();
    }
  });
}

void AnimationTimer::cancel() {
  frameTimer_.cancel();
  endTimer_.cancel();
  frameTimer_ = {};
  endTimer_ = {};
  running_ = false;
}

double AnimationTimer::progress() const {
  // Avoids dividing by zero below: without a duration, progress jumps from 0 to 1 when the end
  // timer fires.
  if (duration_ <= Clock::Duration::zero()) {
    return running_ ? 0 : 1;
  }
  const double elapsed = std::chrono::duration<double>(Clock::current().now() - begin_).count();
  return std::clamp(elapsed / std::chrono::duration<double>(duration_).count(), 0.0, 1.0);
}

}  // namespace pal
