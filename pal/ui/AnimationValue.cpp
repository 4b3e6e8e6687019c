/*
 * Blends two values of one kind component by component, choosing the mix overload by the type the
 * variant holds.
 */
#include "pal/ui/AnimationValue.h"

namespace pal {

namespace {
double mix(double a, double b, double s) {
  // The share is not clamped, so curves can overshoot: from 10 to 20 at 1.2 gives 22.
  return a + (b - a) * s;
}
Point mix(Point a, Point b, double s) {
  return {mix(a.x, b.x, s), mix(a.y, b.y, s)};
}
Rect mix(const Rect& a, const Rect& b, double s) {
  return Rect(mix(a.origin, b.origin, s),
              {mix(a.size.width, b.size.width, s), mix(a.size.height, b.size.height, s)});
}
Color mix(const Color& a, const Color& b, double s) {
  Color c = a;
  c.red = mix(a.red, b.red, s);
  c.green = mix(a.green, b.green, s);
  c.blue = mix(a.blue, b.blue, s);
  c.alpha = mix(a.alpha, b.alpha, s);
  c.space = b.space;
  return c;
}
}  // namespace

AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double share) {
  // Handled first because std::get below throws when the two kinds differ.
  if (from.index() != to.index()) {
    return share >= 1 ? to : from;
  }
  return std::visit(
      [&](const auto& a) -> AnimationValue {
        using T = std::decay_t<decltype(a)>;
        return mix(a, std::get<T>(to), share);
      },
      from);
}

}  // namespace pal
