#pragma once
// ZNPPlayerPlaybackViewController: an interface controller for the playback controls. It has no behaviour of
// its own yet.

#include "pal/foundation/Object.h"

class ZNPPlayerPlaybackViewController : public pal::Object {
 public:
  ZNPPlayerPlaybackViewController() = default;
};
