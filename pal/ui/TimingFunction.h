#pragma once
// pal::TimingFunction: how an animation's progress maps to the share of the change it shows, as a cubic
// Bézier curve from (0, 0) to (1, 1) through two control points (the platform's named curves included).

#include "pal/ui/Geometry.h"

namespace pal {

class TimingFunction {
 public:
  static TimingFunction linear();
  static TimingFunction easeIn();
  static TimingFunction easeOut();
  static TimingFunction easeInEaseOut();
  // The curve that animation contexts and view animations use when none is named.
  static TimingFunction defaultCurve();

  // Control point x values are clamped to 0..1 so that the curve stays a function of time.
  TimingFunction(Point c1, Point c2);
  TimingFunction() : TimingFunction(linear()) {}

  // The share of the change (y) at linear progress x; x is clamped to 0..1, so 0 gives 0 and 1 gives 1.
  double valueAt(double x) const;
  Point controlPoint1() const { return c1_; }
  Point controlPoint2() const { return c2_; }
  bool operator==(const TimingFunction&) const = default;

 private:
  double curveX(double t) const;
  double curveY(double t) const;
  double slopeX(double t) const;

  Point c1_;
  Point c2_;
};

}  // namespace pal
