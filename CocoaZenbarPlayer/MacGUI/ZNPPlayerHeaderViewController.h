#pragma once
// ZNPPlayerHeaderViewController: an interface controller for the header above the video. It has no behaviour
// of its own yet.

#include "pal/foundation/Object.h"

class ZNPPlayerHeaderViewController : public pal::Object {
 public:
  ZNPPlayerHeaderViewController() = default;
};
