/*
 * Converts between positions and grid lines by way of the pitch, a cell's length plus the gap
 * after it. Cell size, spacing and item count are read from the weakly held view at each call, so
 * answers follow its present state. Point queries divide to find a row and column, then ask the
 * virtual cellIndexWithRowIndex for the index; itemFrameAtIndex goes the other way through
 * rowOfItem and columnOfItem. Subclasses supply this mapping and the row and column counts, and
 * the two directions must agree with each other.
 */
#include "KVPView/MatrixView/MZRMatrixViewLayoutManager.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "KVPView/MatrixView/MZRMatrixView.h"
#include "pal/foundation/Exception.h"
#include "pal/ui/ScrollView.h"

namespace {

constexpr double kUnboundedLength = std::numeric_limits<double>::max();

// The whole part of a non-negative quotient; 0 for a non-positive one.
std::size_t wholeLines(double position, double pitch) {
  // The negated comparisons also catch NaN, which would slip past a plain "position <= 0" and
  // reach the cast below.
  if (!(position > 0) || !(pitch > 0)) {
    return 0;
  }
  const double lines = std::trunc(position / pitch);
  // Casting a double that size_t cannot hold is undefined behaviour, so large quotients are capped
  // first.
  return lines >= static_cast<double>(SIZE_MAX) ? SIZE_MAX : static_cast<std::size_t>(lines);
}

}  // namespace

MZRMatrixViewLayoutManager::MZRMatrixViewLayoutManager(const pal::Ref<MZRMatrixView>& matrixView)
    : matrixView_(matrixView) {
  if (matrixView) {
    if (auto* scroll = pal::enclosingScrollView(*matrixView)) {
      scroll->setBorderType(pal::BorderType::NoBorder);
    }
  }
}

// Once the view is gone this gives a zero size, as does the spacing. The pitch is then zero, for
// which fit answers 1, wholeLines 0 and indexOfItemsInRect an empty set.
pal::Size MZRMatrixViewLayoutManager::cellSize() const {
  auto view = matrixView_.lock();
  return view ? view->cellViewSize() : pal::Size{};
}

pal::Size MZRMatrixViewLayoutManager::cellSpacing() const {
  auto view = matrixView_.lock();
  return view ? view->cellViewSpacing() : pal::Size{};
}

std::size_t MZRMatrixViewLayoutManager::itemCount() const {
  auto view = matrixView_.lock();
  return view ? view->numberOfItems() : 0;
}

// The point and rectangle queries never get here on the base class, because its zero rows and
// columns end them earlier. dropHitTest calls this unconditionally and so throws unless a subclass
// overrides it.
std::size_t MZRMatrixViewLayoutManager::cellIndexWithRowIndex(std::size_t, std::size_t) const {
  throw pal::InvalidArgumentException(
      "-[MZRMatrixViewLayoutManager cellIndexWithRowIndex:columnIndex:]: unrecognized selector sent to "
      "instance");
}

void MZRMatrixViewLayoutManager::resizeMatrixViewWithCellsCount(std::size_t) {}

std::size_t MZRMatrixViewLayoutManager::rowOfItem(std::size_t) const {
  return 0;
}

std::size_t MZRMatrixViewLayoutManager::columnOfItem(std::size_t) const {
  return 0;
}

std::size_t MZRMatrixViewLayoutManager::fit(double length, double cell, double gap) {
  const double pitch = cell + gap;
  if (!(pitch > 0)) {
    return 1;
  }
  // The last cell needs no gap after it, so one gap is added to the length: 320 holds three cells
  // of 100 with gaps of 10, since 330 / 110 is 3.
  const std::size_t whole = wholeLines(length + gap, pitch);
  const double leftover = length - static_cast<double>(whole) * pitch;
  // With the same cells, a length of 380 leaves 380 - 330 = 50, which is not more than half a
  // cell, so three stay; 381 gives four.
  const std::size_t n = leftover > cell * 0.5 ? whole + 1 : whole;
  // Callers divide by this count, so it must not be zero even for a view without width.
  return std::max<std::size_t>(n, 1);
}

void MZRMatrixViewLayoutManager::resizeToGrid(std::size_t rows, std::size_t columns) {
  auto view = matrixView_.lock();
  if (!view) {
    return;
  }
  const pal::Size cell = cellSize();
  const pal::Size gap = cellSpacing();
  auto extent = [](std::size_t n, double length, double spacing) {
    // The zero case is handled apart because n - 1 would wrap around for an unsigned n. Three
    // cells of 100 with gaps of 10 take 300 + 20 = 320.
    const double gaps = n == 0 ? 0 : static_cast<double>(n - 1) * spacing;
    return static_cast<double>(n) * length + std::max(gaps, 0.0);
  };
  view->setFrameSize({extent(columns, cell.width, gap.width), extent(rows, cell.height, gap.height)});
}

pal::Rect MZRMatrixViewLayoutManager::cellRect(std::size_t row, std::size_t column) const {
  const pal::Size cell = cellSize();
  const pal::Size gap = cellSpacing();
  return {static_cast<double>(column) * (cell.width + gap.width),
          static_cast<double>(row) * (cell.height + gap.height), cell.width, cell.height};
}

pal::Rect MZRMatrixViewLayoutManager::itemFrameAtIndex(std::size_t index) const {
  return cellRect(rowOfItem(index), columnOfItem(index));
}

pal::Rect MZRMatrixViewLayoutManager::rectOfColumn(std::size_t column) const {
  const pal::Size cell = cellSize();
  return {static_cast<double>(column) * (cell.width + cellSpacing().width), 0, cell.width, kUnboundedLength};
}

pal::Rect MZRMatrixViewLayoutManager::rectOfRow(std::size_t row) const {
  const pal::Size cell = cellSize();
  return {0, static_cast<double>(row) * (cell.height + cellSpacing().height), kUnboundedLength, cell.height};
}

std::size_t MZRMatrixViewLayoutManager::indexOfItemAtPoint(pal::Point point) const {
  const pal::Size cell = cellSize();
  const pal::Size gap = cellSpacing();
  if (point.x < 0 || point.y < 0) {
    return pal::NotFound;
  }
  const std::size_t row = wholeLines(point.y, cell.height + gap.height);
  // The division assigns a gap to the cell before it: with a pitch of 110, x = 105 gives column 0.
  // The containsPoint test below then rejects it if the cell is 100 wide.
  const std::size_t column = wholeLines(point.x, cell.width + gap.width);
  // Beyond the last row or column the grid has no cells (the index would name another row's item).
  if (row >= numberOfRows() || column >= numberOfColumns() || !cellRect(row, column).containsPoint(point)) {
    return pal::NotFound;
  }
  const std::size_t index = cellIndexWithRowIndex(row, column);
  // The last row may be only partly filled, so a slot inside the grid can still lie past the last
  // item.
  return index < itemCount() ? index : pal::NotFound;
}

long MZRMatrixViewLayoutManager::lastLineBefore(double edge, double pitch) {
  if (!(edge > 0) || !(pitch > 0)) {
    return -1;
  }
  const double line = std::floor(edge / pitch);
  return static_cast<long>(edge > line * pitch ? line : line - 1);
}

pal::IndexSet MZRMatrixViewLayoutManager::indexOfItemsInRect(pal::Rect rect) const {
  rect = rect.standardized();
  const pal::Size cell = cellSize();
  const pal::Size gap = cellSpacing();
  const double ph = cell.height + gap.height;
  const double pw = cell.width + gap.width;
  const std::size_t rows = numberOfRows();
  const std::size_t columns = numberOfColumns();
  pal::IndexSet result;
  // Testing for zero rows and columns here also keeps rows - 1 and columns - 1 below from wrapping
  // around.
  if (!(ph > 0) || !(pw > 0) || rows == 0 || columns == 0) {
    return result;
  }
  // First row and column: the one the minimum edge lies in, or the next when it lies in the gap after it.
  const double top = std::max(rect.minY(), 0.0);
  std::size_t r0 = wholeLines(top, ph);
  // With cells of 100 and gaps of 10, a top of 105 divides to row 0 but lies below its cell, so
  // the search starts at row 1.
  if (top >= static_cast<double>(r0) * ph + cell.height) {
    ++r0;
  }
  const double left = std::max(rect.minX(), 0.0);
  std::size_t c0 = wholeLines(left, pw);
  if (left >= static_cast<double>(c0) * pw + cell.width) {
    ++c0;
  }
  if (r0 >= rows || c0 >= columns) {
    return result;
  }
  // Last row: the last one the rectangle reaches into, so a partly visible bottom row is included.
  const long lastRow = lastLineBefore(rect.maxY(), ph);
  if (lastRow < 0 || rect.maxX() <= 0) {
    return result;
  }
  // The row count can be kUnbounded, in which case the rectangle's bottom edge alone limits the
  // loop. A rectangle wholly inside a gap gives r1 < r0, and the loop does not run.
  const std::size_t r1 = std::min(static_cast<std::size_t>(lastRow), rows - 1);
  const std::size_t c1 = std::min(wholeLines(rect.maxX(), pw), columns - 1);
  const std::size_t count = itemCount();
  for (std::size_t r = r0; r <= r1; ++r) {
    for (std::size_t c = c0; c <= c1; ++c) {
      const std::size_t index = cellIndexWithRowIndex(r, c);
      // Empty slots after the last item are skipped.
      if (index < count) {
        result.addIndex(index);
      }
    }
  }
  return result;
}

pal::IndexSet MZRMatrixViewLayoutManager::visibleItemIndexes() const {
  auto view = matrixView_.lock();
  pal::ScrollView* scroll = view ? pal::enclosingScrollView(*view) : nullptr;
  // The default rectangle has its bottom edge at 0, for which lastLineBefore gives -1, so the
  // result is empty.
  return indexOfItemsInRect(scroll ? scroll->documentVisibleRect() : pal::Rect{});
}

pal::TableViewDropOperation MZRMatrixViewLayoutManager::dropHitTest(pal::Point point,
                                                                    std::size_t* index) const {
  const pal::Size cell = cellSize();
  const pal::Size gap = cellSpacing();
  const std::size_t rows = numberOfRows();
  const std::size_t columns = numberOfColumns();
  // A point past the last row (or column) stands for the slot after that column's (or row's) last cell.
  const std::size_t row = std::min(wholeLines(point.y, cell.height + gap.height), rows);
  // A column equal to the column count is allowed on purpose. In the vertical layout it names the
  // next row's first slot: with three columns, row 1 and column 3 give 3 * 1 + 3 = 6.
  const std::size_t column = std::min(wholeLines(point.x, cell.width + gap.width), columns);
  const std::size_t count = itemCount();

  auto operation = pal::TableViewDropOperation::Above;
  std::size_t target = cellIndexWithRowIndex(row, column);
  const bool inCell = row < rows && column < columns && cellRect(row, column).containsPoint(point);
  if (inCell) {
    auto view = matrixView_.lock();
    MZRMatrixViewDataSource* source = view ? view->dataSource() : nullptr;
    // The view is dereferenced only after source is known to be non-null, which implies that the
    // view exists. Slots past the last item never take a drop on themselves.
    const bool dropsOn = target < count && source != nullptr &&
                         source->respondsTo(MZRMatrixViewDataSource::Operation::IsCellAtIndexCanDropOn) &&
                         source->isCellAtIndexCanDropOn(*view, target);
    if (dropsOn) {
      operation = pal::TableViewDropOperation::On;
    } else if (point.x > cellRect(row, column).minX() + cell.width * 0.5) {
      // The right half of a cell means inserting after it, so the next slot is taken; the left
      // half keeps the cell's own index.
      target = cellIndexWithRowIndex(row, column + 1);
    }
  }
  if (operation == pal::TableViewDropOperation::Above) {
    // Inserting can happen at most after the last item.
    target = std::min(target, count);
  }
  if (index != nullptr) {
    *index = target;
  }
  return operation;
}

// Row numbers here start at 1 and rest on the cell height alone: with a height of 50, a rectangle
// from 0 to 120 gives rows 1 to 3.
pal::IndexSet MZRMatrixViewLayoutManager::rowIndexesInRect(pal::Rect rect) const {
  const double h = cellSize().height;
  if (!(h > 0) || rect.minY() < 0) {
    return {};
  }
  const auto first = static_cast<std::size_t>(std::trunc(rect.minY() / h + 1));
  const auto last = static_cast<std::size_t>(std::trunc(rect.maxY() / h + 1));
  // The order is checked first because last - first is unsigned and would wrap around.
  return last >= first ? pal::IndexSet(pal::Range{first, last - first + 1}) : pal::IndexSet();
}

pal::IndexSet MZRMatrixViewLayoutManager::columnIndexesInRect(pal::Rect rect) const {
  const double w = cellSize().width;
  if (!(w > 0) || rect.minX() < 0) {
    return {};
  }
  const auto first = static_cast<std::size_t>(std::trunc(rect.minX() / w + 1));
  const auto last = static_cast<std::size_t>(std::trunc(rect.maxX() / w + 1));
  return last >= first ? pal::IndexSet(pal::Range{first, last - first + 1}) : pal::IndexSet();
}
