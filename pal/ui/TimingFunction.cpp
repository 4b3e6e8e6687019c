/*
 * Evaluates an easing curve given in parametric form. Progress is an x value, so the code first
 * solves for the parameter t that yields this x and then returns y at the same t.
 */
#include "pal/ui/TimingFunction.h"

#include <algorithm>
#include <cmath>

namespace pal {

namespace {
// The end points are fixed at 0 and 1, so the first term of the cubic drops out and the last has
// factor 1.
double cubic(double p1, double p2, double t) {
  const double u = 1 - t;
  return 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t;
}
}  // namespace

TimingFunction TimingFunction::linear() {
  // Here x and y follow the same cubic, so y equals x although neither is linear in t.
  return TimingFunction({0, 0}, {1, 1});
}
TimingFunction TimingFunction::easeIn() {
  return TimingFunction({0.42, 0}, {1, 1});
}
TimingFunction TimingFunction::easeOut() {
  return TimingFunction({0, 0}, {0.58, 1});
}
TimingFunction TimingFunction::easeInEaseOut() {
  return TimingFunction({0.42, 0}, {0.58, 1});
}
TimingFunction TimingFunction::defaultCurve() {
  return TimingFunction({0.25, 0.1}, {0.25, 1});
}

// Only x is clamped; y may leave 0..1, which lets a curve overshoot.
TimingFunction::TimingFunction(Point c1, Point c2)
    : c1_{std::clamp(c1.x, 0.0, 1.0), c1.y}, c2_{std::clamp(c2.x, 0.0, 1.0), c2.y} {}

double TimingFunction::curveX(double t) const {
  return cubic(c1_.x, c2_.x, t);
}
double TimingFunction::curveY(double t) const {
  return cubic(c1_.y, c2_.y, t);
}
double TimingFunction::slopeX(double t) const {
  const double u = 1 - t;
  return 3 * u * u * c1_.x + 6 * u * t * (c2_.x - c1_.x) + 3 * t * t * (1 - c2_.x);
}

double TimingFunction::valueAt(double x) const {
  // Written as a negation so that NaN also gives 0.
  if (!(x > 0)) {
    return 0;
  }
  if (x >= 1) {
    return 1;
  }
  // Find the curve parameter whose x is the progress: Newton steps, then bisection where they stall.
  double t = x;
  for (int i = 0; i < 8; ++i) {
    const double error = curveX(t) - x;
    if (std::abs(error) < 1e-7) {
      return curveY(t);
    }
    const double slope = slopeX(t);
    // A nearly flat curve would make the division below jump far away, so bisection takes over.
    if (std::abs(slope) < 1e-6) {
      break;
    }
    t = std::clamp(t - error / slope, 0.0, 1.0);
  }
  // Bisection works because x never decreases with t: a value too small raises the lower bound,
  // otherwise the upper one drops.
  double lo = 0;
  double hi = 1;
  t = x;
  for (int i = 0; i < 60; ++i) {
    const double value = curveX(t);
    if (std::abs(value - x) < 1e-7) {
      break;
    }
    (value < x ? lo : hi) = t;
    t = (lo + hi) / 2;
  }
  return curveY(t);
}

}  // namespace pal
