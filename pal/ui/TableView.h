#pragma once
// pal::TableView: a view-based table. Its data source says how many rows there are; its delegate gives
// each row a row view, a cell view per column and a height. Rows are laid out top-down in the (flipped)
// table, which takes the rows' total height; views the table made from registered identifiers are kept
// for reuse when the table reloads. Selection changes post kTableViewSelectionDidChangeNotification with
// the table as object. Meant as the document view of a pal::ScrollView. Main thread only.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "pal/foundation/IndexSet.h"
#include "pal/ui/Color.h"
#include "pal/ui/TableColumn.h"
#include "pal/ui/TableRowView.h"
#include "pal/ui/TableViewDataSource.h"
#include "pal/ui/TableViewDelegate.h"
#include "pal/ui/View.h"

namespace pal {

inline constexpr const char* kTableViewSelectionDidChangeNotification =
    "NSTableViewSelectionDidChangeNotification";

// Grid lines (bits combine).
enum TableViewGridLineStyle : unsigned {
  TableViewGridNone = 0,
  TableViewSolidVerticalGridLineMask = 1,
  TableViewSolidHorizontalGridLineMask = 2,
  TableViewDashedHorizontalGridLineMask = 8,
};

class TableView : public View {
 public:
  explicit TableView(Rect frame = {});

  // Held weakly.
  void setDataSource(Weak<TableViewDataSource> dataSource) { dataSource_ = std::move(dataSource); }
  Ref<TableViewDataSource> dataSource() const { return dataSource_.lock(); }
  void setDelegate(Weak<TableViewDelegate> delegate) { delegate_ = std::move(delegate); }
  Ref<TableViewDelegate> delegate() const { return delegate_.lock(); }

  const std::vector<Ref<TableColumn>>& tableColumns() const { return columns_; }
  void addTableColumn(const Ref<TableColumn>& column);

  // The height of rows the delegate gives none for; 17 by default.
  double rowHeight() const { return rowHeight_; }
  void setRowHeight(double height);
  unsigned gridStyleMask() const { return gridStyleMask_; }
  void setGridStyleMask(unsigned mask);
  const Color& gridColor() const { return gridColor_; }
  void setGridColor(const Color& color);

  // Cell and row prototypes: a maker per identifier (the layout of a cell is built in code).
  using ViewMaker = std::function<Ref<View>()>;
  void registerViewMaker(const std::string& identifier, ViewMaker maker);
  // A view with the identifier: a pooled one when the table has one, else a new one from the registered
  // maker (its identifier set); nullptr when there is neither.
  Ref<View> makeViewWithIdentifier(const std::string& identifier);

  // Asks the data source and delegate again for every row. Row views with an identifier and cell views
  // the table made go back to its pool (a cell the delegate made itself stays its own);
  // selected rows past the new end are deselected (posting the selection notification when that
  // changed the selection).
  void reloadData();
  std::int64_t numberOfRows() const { return static_cast<std::int64_t>(rows_.size()); }
  // The row's view, or nullptr for a row that is not there.
  TableRowView* rowViewAtRow(std::int64_t row) const;
  View* viewAtColumn(std::int64_t column, std::int64_t row) const;
  // The row holding the view (a row view or anything inside one), or -1.
  std::int64_t rowForView(const View* view) const;
  // In the table's coordinates; the zero rectangle for a row that is not there.
  Rect rectOfRow(std::int64_t row) const;
  // The row under a point in the table's coordinates, or -1.
  std::int64_t rowAtPoint(Point point) const;
  // Asks the delegate again for the heights of these rows and lays the rows out again.
  void noteHeightOfRowsWithIndexesChanged(const IndexSet& rows);

  // Selection.
  std::int64_t selectedRow() const;  // the last selected row, or -1
  const IndexSet& selectedRowIndexes() const { return selection_; }
  // Rows past the end are left out; without extend the selection becomes exactly these rows. Posts the
  // notification once when the selection changed.
  void selectRowIndexes(const IndexSet& rows, bool extend);
  void deselectAll();
  bool allowsMultipleSelection() const { return allowsMultipleSelection_; }
  void setAllowsMultipleSelection(bool value) { allowsMultipleSelection_ = value; }

  bool isFlipped() const override { return true; }
  // Selects the row under the mouse (only that row).
  void mouseDown(const Event& event) override;
  // Grid lines under the rows.
  void drawRect(Rect dirtyRect) override;

  std::string className() const override { return "pal::TableView"; }

 private:
  struct Row {
    Ref<TableRowView> rowView;
    std::vector<Ref<View>> cells;  // one per column (nullptr where the delegate gave none)
    double height = 0;
  };
  double heightFor(std::int64_t row);
  Row makeRow(std::int64_t row);
  void recycle(Row& row);
  bool madeByTable(const View* view) const;
  void tile();
  void setSelection(IndexSet selection);

  Weak<TableViewDataSource> dataSource_;
  Weak<TableViewDelegate> delegate_;
  std::vector<Ref<TableColumn>> columns_;
  double rowHeight_ = 17;
  unsigned gridStyleMask_ = TableViewGridNone;
  Color gridColor_ = Color::grayColor();
  std::map<std::string, ViewMaker, std::less<>> makers_;
  std::map<std::string, std::vector<Ref<View>>, std::less<>> pool_;
  std::vector<Weak<View>> made_;  // views made from the makers: only these are pooled
  std::vector<Row> rows_;
  IndexSet selection_;
  bool allowsMultipleSelection_ = false;
};

}  // namespace pal
