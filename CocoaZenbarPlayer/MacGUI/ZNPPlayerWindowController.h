#pragma once
// ZNPPlayerWindowController: an interface controller for the player's window. It has no behaviour of its own
// yet.

#include "pal/foundation/Object.h"

class ZNPPlayerWindowController : public pal::Object {
 public:
  ZNPPlayerWindowController() = default;
};
