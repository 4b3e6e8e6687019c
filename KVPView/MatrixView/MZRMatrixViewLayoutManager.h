#pragma once
// MZRMatrixViewLayoutManager: the geometry of a matrix view's grid, computed on demand from the view's
// cell size, spacing and frame: counts that fit, the content size, cell frames, and which items a point,
// a rectangle or a drop touches. Hits and rectangle queries answer only items below the view's item
// count. The horizontal and vertical subclasses fix the grid's shape. Main thread only.

#include <cstddef>

#include "pal/foundation/IndexSet.h"
#include "pal/foundation/Object.h"
#include "pal/ui/DragOperation.h"
#include "pal/ui/Geometry.h"

class MZRMatrixView;

class MZRMatrixViewLayoutManager : public pal::Object {
 public:
  // An unbounded count of rows or columns.
  static constexpr std::size_t kUnbounded = SIZE_MAX;

  // Keeps the view weakly and takes the border off its enclosing scroll view (when it has one).
  explicit MZRMatrixViewLayoutManager(const pal::Ref<MZRMatrixView>& matrixView);

  MZRMatrixView* matrixView() const { return matrixView_.lock().get(); }
  pal::Size cellSize() const;
  pal::Size cellSpacing() const;

  virtual std::size_t numberOfRows() const { return 0; }
  virtual std::size_t numberOfColumns() const { return 0; }
  // Throws pal::InvalidArgumentException here; the subclasses answer.
  virtual std::size_t cellIndexWithRowIndex(std::size_t row, std::size_t column) const;
  // Sets the matrix view's frame size to hold count items; does nothing here.
  virtual void resizeMatrixViewWithCellsCount(std::size_t count);
  // Does nothing: nothing is cached.
  void calculateCellFrames() {}

  // The frame of the slot for item index (also past the item count).
  pal::Rect itemFrameAtIndex(std::size_t index) const;
  // The item whose cell holds the point, or pal::NotFound (in a gap, outside the grid, or past the count).
  std::size_t indexOfItemAtPoint(pal::Point point) const;
  // The items whose cells the rectangle overlaps.
  pal::IndexSet indexOfItemsInRect(pal::Rect rect) const;
  // The items in the enclosing scroll view's visible part (none without a scroll view).
  pal::IndexSet visibleItemIndexes() const;
  // Where a drop at point lands: on a cell that the data source lets take drops, else before the slot
  // the index names (an index equal to the item count: after the last item). index may be null.
  pal::TableViewDropOperation dropHitTest(pal::Point point, std::size_t* index) const;

  pal::Rect rectOfColumn(std::size_t column) const;
  pal::Rect rectOfRow(std::size_t row) const;
  pal::IndexSet rowIndexesInRect(pal::Rect rect) const;
  pal::IndexSet columnIndexesInRect(pal::Rect rect) const;

  std::string className() const override { return "MZRMatrixViewLayoutManager"; }

 protected:
  // Where item index lies.
  virtual std::size_t rowOfItem(std::size_t index) const;
  virtual std::size_t columnOfItem(std::size_t index) const;
  // How many rows or columns of cells of length cell with gaps of gap fit in length: those that fit
  // whole, one more when more than half of it fits, and at least one.
  static std::size_t fit(double length, double cell, double gap);
  // Sets the view's frame size for a grid of rows x columns.
  void resizeToGrid(std::size_t rows, std::size_t columns);
  std::size_t itemCount() const;

 private:
  pal::Rect cellRect(std::size_t row, std::size_t column) const;
  // The last row (or column) whose cells an edge at position `edge` reaches into.
  static long lastLineBefore(double edge, double pitch);

  pal::Weak<MZRMatrixView> matrixView_;
};
