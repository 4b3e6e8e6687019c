#pragma once
// pal::AnimationValue: the kinds of value an animation moves between (a number such as an opacity, a
// point such as a position, a rectangle such as a frame, a colour), and the value between two of them.

#include <variant>

#include "pal/ui/Color.h"
#include "pal/ui/Geometry.h"

namespace pal {

using AnimationValue = std::variant<double, Point, Rect, Color>;

// The value at `share` of the way from `from` to `to` (0 gives from, 1 gives to; other shares extrapolate,
// as curves that overshoot need). Values of different kinds do not mix: the result is `to` once share
// reaches 1 and `from` before.
AnimationValue interpolate(const AnimationValue& from, const AnimationValue& to, double share);

}  // namespace pal
