/*
 * Each press is compared only with the one before it, so quick presses may drift: with the
 * defaults, x at 0, 4 and 8 counts 1, 2, 3.
 */
#include "pal/gtk/ClickCounter.h"

#include <cmath>

namespace pal::gtk {

int ClickCounter::press(int button, Point location, double timestamp) {
  const double elapsed = timestamp - timestamp_;
  const bool continues = count_ > 0 && button == button_ && elapsed >= 0 && elapsed <= interval_ &&
                         std::abs(location.x - location_.x) <= distance_ &&
                         std::abs(location.y - location_.y) <= distance_;
  count_ = continues ? count_ + 1 : 1;
  button_ = button;
  location_ = location;
  timestamp_ = timestamp;
  return count_;
}

}  // namespace pal::gtk
