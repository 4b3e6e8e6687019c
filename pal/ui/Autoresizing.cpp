/*
 * Recomputes one axis of a frame in place when its container changes length. Flexible parts take
 * their share of the change; the trailing margin is not an output, since it follows from the new
 * position and length.
 */
#include "pal/ui/Autoresizing.h"

namespace pal {

void autoresizeAxis(double oldContainer,
                    double newContainer,
                    double& position,
                    double& length,
                    bool minMarginFlexible,
                    bool lengthFlexible,
                    bool maxMarginFlexible) {
  const int flexibleCount = int(minMarginFlexible) + int(lengthFlexible) + int(maxMarginFlexible);
  if (flexibleCount == 0) {
    return;
  }
  const double change = newContainer - oldContainer;
  const double minMargin = position;
  const double maxMargin = oldContainer - position - length;
  double flexibleSpace = 0;
  if (minMarginFlexible) {
    flexibleSpace += minMargin;
  }
  if (lengthFlexible) {
    flexibleSpace += length;
  }
  if (maxMarginFlexible) {
    flexibleSpace += maxMargin;
  }
  if (flexibleSpace <= 0) {
    const double share = change / flexibleCount;
    if (minMarginFlexible) {
      position += share;
    }
    if (lengthFlexible) {
      length += share;
    }
    return;
  }
  // Container 100 to 150, position 10, length 40, all parts flexible: 50 / (10 + 40 + 50) = 0.5
  // per unit, so position becomes 15 and length 60, leaving 75 behind.
  const double perUnit = change / flexibleSpace;
  const double oldLength = length;
  if (minMarginFlexible) {
    position += perUnit * minMargin;
  }
  if (lengthFlexible) {
    length += perUnit * oldLength;
  }
}

}  // namespace pal
