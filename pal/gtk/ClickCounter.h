#pragma once
// pal::gtk::ClickCounter: counts presses in quick succession as the desktop does: a press of the same
// button within the double-click interval of the last one and near it counts one more; anything else
// starts again at 1.

#include "pal/ui/Geometry.h"

namespace pal::gtk {

class ClickCounter {
 public:
  // interval in seconds; distance in points from the previous press.
  explicit ClickCounter(double interval = 0.4, double distance = 5)
      : interval_(interval), distance_(distance) {}
  void setInterval(double seconds) { interval_ = seconds; }
  void setDistance(double points) { distance_ = points; }

  // The click count of a press of `button` at `location` and `timestamp` (seconds).
  int press(int button, Point location, double timestamp);
  // Forgets the last press (the pointer left the window).
  void reset() { count_ = 0; }

 private:
  double interval_;
  double distance_;
  int count_ = 0;
  int button_ = -1;
  Point location_;
  double timestamp_ = 0;
};

}  // namespace pal::gtk
