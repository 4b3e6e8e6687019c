#pragma once
// pal::DraggingSource: what a view that starts a drag answers and hears. Points are screen coordinates
// (the window's base coordinates headless).

#include "pal/ui/DragOperation.h"
#include "pal/ui/Geometry.h"

namespace pal {

class DraggingSession;

class DraggingSource {
 public:
  virtual ~DraggingSource() = default;
  // Required: the operations the source allows in that context.
  virtual unsigned sourceOperationMaskForDraggingContext(DraggingSession& session,
                                                         DraggingContext context) = 0;
  virtual void draggingSessionWillBeginAtPoint(DraggingSession&, Point) {}
  virtual void draggingSessionMovedToPoint(DraggingSession&, Point) {}
  virtual void draggingSessionEndedAtPoint(DraggingSession&, Point, unsigned /*operation*/) {}
  virtual bool ignoreModifierKeysForDraggingSession(DraggingSession&) { return false; }
};

}  // namespace pal
