#pragma once
// ZNPPlayerViewController: an interface controller for the player's view. It has no behaviour of its own yet.

#include "pal/foundation/Object.h"

class ZNPPlayerViewController : public pal::Object {
 public:
  ZNPPlayerViewController() = default;
};
