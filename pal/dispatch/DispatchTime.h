#pragma once
// pal::DispatchTime: a deadline on the current clock, or "forever". Waits and delayed work take one.

#include <compare>

#include "pal/dispatch/Clock.h"

namespace pal {

class DispatchTime {
 public:
  static DispatchTime now() { return DispatchTime(Clock::current().now()); }
  static DispatchTime after(Clock::Duration delay) { return DispatchTime(Clock::current().now() + delay); }
  static DispatchTime at(Clock::TimePoint point) { return DispatchTime(point); }
  static DispatchTime forever() { return DispatchTime(); }

  bool isForever() const { return forever_; }
  // Meaningful only when not forever.
  Clock::TimePoint point() const { return point_; }
  // Empty for forever: the form waits take.
  std::optional<Clock::TimePoint> deadline() const {
    return forever_ ? std::nullopt : std::optional<Clock::TimePoint>(point_);
  }

  DispatchTime operator+(Clock::Duration delay) const {
    return forever_ ? *this : DispatchTime(point_ + delay);
  }
  bool operator==(const DispatchTime& other) const = default;
  // Forever is later than every point in time.
  std::strong_ordering operator<=>(const DispatchTime& other) const {
    if (forever_ || other.forever_) {
      return forever_ <=> other.forever_;
    }
    return point_ <=> other.point_;
  }

 private:
  DispatchTime() : forever_(true) {}
  explicit DispatchTime(Clock::TimePoint point) : point_(point) {}

  Clock::TimePoint point_{};
  bool forever_ = false;
};

}  // namespace pal
