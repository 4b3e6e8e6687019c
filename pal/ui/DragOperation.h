#pragma once
// Drag-and-drop vocabulary with the platform's values: the operation bits a source allows and a
// destination answers, the context a source is asked about, and where a drop lands relative to a row or
// cell of a list or grid.

namespace pal {

enum DragOperation : unsigned {
  DragOperationNone = 0,
  DragOperationCopy = 1,
  DragOperationLink = 2,
  DragOperationGeneric = 4,
  DragOperationPrivate = 8,
  DragOperationMove = 16,
  DragOperationDelete = 32,
  DragOperationEvery = ~0u,
};

enum class DraggingContext { OutsideApplication = 0, WithinApplication = 1 };

// On the row or cell, or inserted before it (an index equal to the item count: after the last).
enum class TableViewDropOperation : unsigned { On = 0, Above = 1 };

}  // namespace pal
