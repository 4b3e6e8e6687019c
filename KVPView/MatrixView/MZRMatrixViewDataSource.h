#pragma once
// MZRMatrixViewDataSource: the item count of a matrix view and its drag-and-drop answers.
// numberOfItemsInMatrixView is required; respondsTo says which optional operations the data source
// implements (all, unless it says otherwise). Indexes are item indexes; pal::NotFound means none.

#include <cstddef>

#include "pal/foundation/IndexSet.h"
#include "pal/ui/DraggingInfo.h"
#include "pal/ui/DraggingSession.h"
#include "pal/ui/PasteboardWriting.h"

class MZRMatrixView;

class MZRMatrixViewDataSource {
 public:
  enum class Operation {
    PasteboardWriterForCell,
    DraggingSessionWillBeginAtPoint,
    DraggingSessionEndedAtPoint,
    UpdateDraggingItemsForDrag,
    WriteCellsWithIndexes,
    ValidateDrop,
    IsCellAtIndexCanDropOn,
    AcceptDrop,
  };

  virtual ~MZRMatrixViewDataSource() = default;
  virtual bool respondsTo(Operation) const { return true; }

  virtual std::size_t numberOfItemsInMatrixView(MZRMatrixView& matrixView) = 0;
  // The writer for the item, or nullptr when it cannot be dragged.
  virtual pal::Ref<pal::PasteboardWriting> pasteboardWriterForCell(MZRMatrixView&, std::size_t) {
    return nullptr;
  }
  virtual void draggingSessionWillBeginAtPoint(MZRMatrixView&,
                                               pal::DraggingSession&,
                                               pal::Point,
                                               const pal::IndexSet&) {}
  virtual void draggingSessionEndedAtPoint(MZRMatrixView&, pal::DraggingSession&, pal::Point, unsigned) {}
  virtual void updateDraggingItemsForDrag(MZRMatrixView&, pal::DraggingInfo*) {}
  // Declared for data sources; the matrix view does not send it.
  virtual bool writeCellsWithIndexes(MZRMatrixView&, const pal::IndexSet&, pal::Pasteboard&) { return false; }
  // The drag operation to allow for a drop at the proposed cell and operation (0: on, 1: above).
  virtual unsigned validateDrop(MZRMatrixView&,
                                pal::DraggingInfo&,
                                std::size_t,
                                pal::TableViewDropOperation) {
    return pal::DragOperationNone;
  }
  // Whether items may be dropped onto that cell.
  virtual bool isCellAtIndexCanDropOn(MZRMatrixView&, std::size_t) { return false; }
  // Whether the drop was taken.
  virtual bool acceptDrop(MZRMatrixView&, pal::DraggingInfo&, std::size_t, pal::TableViewDropOperation) {
    return false;
  }
};
