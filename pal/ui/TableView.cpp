/*
 * Keeps a table's rows as built views with a selection beside them. A reload returns the old rows'
 * reusable views to a pool, builds new rows through the delegate, stacks them from the top and
 * then cuts the selection down to the rows that exist. The delegate normally calls back into the
 * table for a pooled or newly made view while a row is being built. Selection changes go through
 * one setter, which updates the row views, stores the set and posts the notification, so the table
 * must be owned by a shared pointer by then.
 */
#include "pal/ui/TableView.h"

#include <algorithm>

#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/GraphicsContext.h"

namespace pal {

TableView::TableView(Rect frame) : View(frame) {}

// Null columns are dropped. Rows already built get no cell for a new column until the next
// reloadData.
void TableView::addTableColumn(const Ref<TableColumn>& column) {
  if (column) {
    columns_.push_back(column);
  }
}

void TableView::setRowHeight(double height) {
  // Zero, negative and NaN heights keep the old value. Existing rows hold their own copy of the
  // height, so they change only when it is asked for again.
  rowHeight_ = height > 0 ? height : rowHeight_;
}

void TableView::setGridStyleMask(unsigned mask) {
  gridStyleMask_ = mask;
  setNeedsDisplay(true);
}

void TableView::setGridColor(const Color& color) {
  gridColor_ = color;
  setNeedsDisplay(true);
}

void TableView::registerViewMaker(const std::string& identifier, ViewMaker maker) {
  makers_[identifier] = std::move(maker);
}

Ref<View> TableView::makeViewWithIdentifier(const std::string& identifier) {
  if (auto pooled = pool_.find(identifier); pooled != pool_.end() && !pooled->second.empty()) {
    // The view is moved out of the pool, so it cannot be handed out twice before it is recycled.
    Ref<View> view = std::move(pooled->second.back());
    pooled->second.pop_back();
    view->prepareForReuse();
    return view;
  }
  auto maker = makers_.find(identifier);
  if (maker == makers_.end() || !maker->second) {
    return nullptr;
  }
  Ref<View> view = maker->second();
  if (view) {
    view->setIdentifier(identifier);
    // Entries of destroyed views are swept out before each addition, which keeps the list from
    // growing with every view ever made. Pooled views are still in the list, so the branch above
    // adds nothing.
    std::erase_if(made_, [](const Weak<View>& w) { return w.expired(); });
    made_.push_back(view);
  }
  return view;
}

bool TableView::madeByTable(const View* view) const {
  return std::any_of(made_.begin(), made_.end(),
                     [view](const Weak<View>& w) { return w.lock().get() == view; });
}

void TableView::recycle(Row& row) {
  auto giveBack = [this](const Ref<View>& view) {
    // The origin check keeps a cell that the delegate built and may still hold from being handed
    // out for another row, even if it has an identifier.
    if (view && !view->identifier().empty() && madeByTable(view.get())) {
      pool_[view->identifier()].push_back(view);
    }
  };
  for (const auto& cell : row.cells) {
    if (cell) {
      cell->removeFromSuperview();
      giveBack(cell);
    }
  }
  if (row.rowView) {
    // Clears the highlight before pooling, since the view may come back for a row that is not
    // selected.
    row.rowView->setSelected(false);
    row.rowView->removeFromSuperview();
    if (!row.rowView->identifier().empty()) {
      pool_[row.rowView->identifier()].push_back(row.rowView);
    }
  }
}

double TableView::heightFor(std::int64_t row) {
  if (Ref<TableViewDelegate> delegate = delegate_.lock()) {
    // A height of zero or less counts as no answer, so the row falls back to the table's default
    // height.
    if (std::optional<double> height = delegate->heightOfRow(*this, row); height && *height > 0) {
      return *height;
    }
  }
  return rowHeight_;
}

// Builds one row without attaching it to the table: the row view comes from the delegate or is a
// plain one, and its cells are placed from left to right. The vertical position stays 0 until
// tile() runs.
TableView::Row TableView::makeRow(std::int64_t index) {
  Row row;
  Ref<TableViewDelegate> delegate = delegate_.lock();
  if (delegate) {
    row.rowView = delegate->rowViewForRow(*this, index);
  }
  if (!row.rowView) {
    row.rowView = std::make_shared<TableRowView>();
  }
  row.height = heightFor(index);
  row.rowView->setAutoresizingMask(ViewWidthSizable);
  // Sized before the cells go in, so that their autoresizing starts from the row's real height.
  row.rowView->setFrame(Rect(0, 0, frame().size.width, row.height));
  double x = 0;
  for (const auto& column : columns_) {
    Ref<View> cell = delegate ? delegate->viewForTableColumn(*this, column.get(), index) : nullptr;
    if (cell) {
      cell->setFrame(Rect(x, 0, column->width(), row.height));
      cell->setAutoresizingMask(ViewHeightSizable);
      row.rowView->addSubview(cell);
    }
    // An empty cell is stored too, so that a cell's index equals its column's index. The offset
    // below also advances, leaving the column's space blank.
    row.cells.push_back(cell);
    x += column->width();
  }
  return row;
}

// The order matters: old views must be in the pool before new rows are built, or none could be
// reused, and rows must exist before the selection is applied to them.
void TableView::reloadData() {
  for (auto& row : rows_) {
    recycle(row);
  }
  rows_.clear();
  const Ref<TableViewDataSource> source = dataSource_.lock();
  const std::int64_t count = source ? std::max<std::int64_t>(0, source->numberOfRowsInTableView(*this)) : 0;
  for (std::int64_t i = 0; i < count; ++i) {
    // The delegate runs before the row is appended, so while row i is being built numberOfRows()
    // returns i.
    rows_.push_back(makeRow(i));
  }
  tile();
  // Works on a copy, because setSelection compares it with the stored set to decide whether to
  // notify.
  IndexSet kept = selection_;
  if (count < 1) {
    kept.removeAllIndexes();
  } else {
    // With 5 rows the range starts at 5 and has length SIZE_MAX - 5, so its end is exactly
    // SIZE_MAX and does not overflow.
    kept.removeIndexesInRange(
        Range{static_cast<std::size_t>(count), SIZE_MAX - static_cast<std::size_t>(count)});
  }
  setSelection(kept);
  // setSelection returns early when the set is unchanged, yet the row views are new or were
  // cleared on recycling, so the highlight is put back here.
  for (std::size_t i : selection_) {
    rows_[i].rowView->setSelected(true);
  }
}

// Stacks the rows by running total: heights 17, 30 and 17 give tops 0, 17 and 47 and a table
// height of 64. With no rows the height becomes 0. Row views already in the table are only moved,
// not added again.
void TableView::tile() {
  const double width = frame().size.width;
  double y = 0;
  for (auto& row : rows_) {
    row.rowView->setFrame(Rect(0, y, width, row.height));
    if (row.rowView->superview() != this) {
      addSubview(row.rowView);
    }
    y += row.height;
  }
  if (frame().size.height != y) {
    setFrameSize(Size{width, y});
  }
  setNeedsDisplay(true);
}

TableRowView* TableView::rowViewAtRow(std::int64_t row) const {
  return row >= 0 && row < numberOfRows() ? rows_[static_cast<std::size_t>(row)].rowView.get() : nullptr;
}

View* TableView::viewAtColumn(std::int64_t column, std::int64_t row) const {
  if (row < 0 || row >= numberOfRows() || column < 0) {
    return nullptr;
  }
  const auto& cells = rows_[static_cast<std::size_t>(row)].cells;
  return static_cast<std::size_t>(column) < cells.size() ? cells[static_cast<std::size_t>(column)].get()
                                                         : nullptr;
}

// Climbs from the view to the ancestor that sits directly in the table, then matches it against
// the row views. The table itself, null and views outside it give -1.
std::int64_t TableView::rowForView(const View* view) const {
  for (const View* v = view; v; v = v->superview()) {
    if (v->superview() == this) {
      for (std::size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].rowView.get() == v) {
          return static_cast<std::int64_t>(i);
        }
      }
      return -1;
    }
  }
  return -1;
}

Rect TableView::rectOfRow(std::int64_t row) const {
  const TableRowView* view = rowViewAtRow(row);
  return view ? view->frame() : Rect{};
}

std::int64_t TableView::rowAtPoint(Point point) const {
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const Rect r = rows_[i].rowView->frame();
    // The bottom edge is excluded, so adjoining rows never both match: with 17-point rows, y = 17
    // belongs to row 1.
    if (point.y >= r.origin.y && point.y < r.origin.y + r.size.height && point.x >= 0 &&
        point.x < frame().size.width) {
      return static_cast<std::int64_t>(i);
    }
  }
  return -1;
}

void TableView::noteHeightOfRowsWithIndexesChanged(const IndexSet& rows) {
  bool changed = false;
  for (std::size_t i : rows) {
    if (i < rows_.size()) {
      // Indexes past the end are skipped, and layout runs once after the loop however many heights
      // were read.
      rows_[i].height = heightFor(static_cast<std::int64_t>(i));
      changed = true;
    }
  }
  if (changed) {
    tile();
  }
}

std::int64_t TableView::selectedRow() const {
  return selection_.isEmpty() ? -1 : static_cast<std::int64_t>(selection_.lastIndex());
}

void TableView::selectRowIndexes(const IndexSet& rows, bool extend) {
  IndexSet next = extend ? selection_ : IndexSet{};
  for (std::size_t i : rows) {
    if (i < rows_.size()) {
      if (!allowsMultipleSelection_) {
        // With single selection each valid index replaces the one before, so the last one wins:
        // {2, 5} in a ten-row table selects only 5. Invalid indexes do not clear anything here.
        next.removeAllIndexes();
      }
      next.addIndex(i);
    }
  }
  setSelection(std::move(next));
}

void TableView::deselectAll() {
  setSelection(IndexSet{});
}

// Expects indexes already limited to existing rows, as its callers ensure. An equal set returns at
// once, without a notification.
void TableView::setSelection(IndexSet selection) {
  if (selection == selection_) {
    return;
  }
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    const bool selected = selection.containsIndex(i);
    if (rows_[i].rowView->isSelected() != selected) {
      rows_[i].rowView->setSelected(selected);
    }
  }
  // Stored before posting, so observers that ask the table see the new selection.
  selection_ = std::move(selection);
  NotificationCenter::defaultCenter().post(kTableViewSelectionDidChangeNotification,
                                           std::static_pointer_cast<Object>(shared_from_this()));
}

void TableView::mouseDown(const Event& event) {
  const std::int64_t row = rowAtPoint(convertPointFromView(event.locationInWindow(), nullptr));
  // A click below the last row gives -1 and leaves the selection as it is.
  if (row >= 0) {
    selectRowIndexes(IndexSet(static_cast<std::size_t>(row)), false);
  }
}

void TableView::drawRect(Rect /*dirtyRect*/) {
  GraphicsContext* context = GraphicsContext::current();
  if (!context ||
      !(gridStyleMask_ & (TableViewSolidHorizontalGridLineMask | TableViewDashedHorizontalGridLineMask))) {
    return;
  }
  context->setFillColor(gridColor_);
  // The solid style wins when both horizontal bits are set.
  const bool dashed = !(gridStyleMask_ & TableViewSolidHorizontalGridLineMask);
  const double width = bounds().size.width;
  for (const auto& row : rows_) {
    // The line covers the row's last point: a row at 17 with height 17 gets it at y = 33.
    const double y = row.rowView->frame().origin.y + row.height - 1;
    if (!dashed) {
      context->fillRect(Rect(0, y, width, 1));
      continue;
    }
    for (double x = 0; x < width; x += 6) {
      // Dashes are 3 points long with 3-point gaps, and the last is cut at the edge: at width 8
      // the dash at x = 6 is 2 points long.
      context->fillRect(Rect(x, y, std::min(3.0, width - x), 1));
    }
  }
}

}  // namespace pal
