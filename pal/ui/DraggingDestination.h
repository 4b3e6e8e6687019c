#pragma once
// pal::DraggingDestination: what a view that takes drops answers while a drag moves over it. The
// operations returned are DragOperation bits; DragOperationNone refuses.

#include "pal/ui/DraggingInfo.h"

namespace pal {

class DraggingDestination {
 public:
  virtual ~DraggingDestination() = default;
  virtual unsigned draggingEntered(DraggingInfo&) { return DragOperationNone; }
  virtual unsigned draggingUpdated(DraggingInfo&) { return DragOperationNone; }
  virtual void draggingExited(DraggingInfo*) {}
  virtual bool performDragOperation(DraggingInfo&) { return false; }
  // Whether draggingUpdated should also come while the mouse rests.
  virtual bool wantsPeriodicDraggingUpdates() { return true; }
  virtual void updateDraggingItemsForDrag(DraggingInfo*) {}
};

}  // namespace pal
