#pragma once
// MZRTrackingObject: a view that wants to know whether the mouse is over it, as a tracking-object
// container tells it on every enter, move and exit of the mouse.

#include "pal/ui/Event.h"

class MZRTrackingObject {
 public:
  virtual ~MZRTrackingObject() = default;
  virtual void mouseHovered(const pal::Event& event) = 0;
  virtual void mouseUnhoverd(const pal::Event& event) = 0;
};
