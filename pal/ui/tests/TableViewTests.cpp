// The view-based table: rows from a data source and delegate, reuse by identifier, row heights and
// their re-measuring, selection and its notification, grid lines.

#include <gtest/gtest.h>

#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/TableCellView.h"
#include "pal/ui/TableView.h"

namespace {

using pal::Rect;

// Plays both data source and delegate for the table. Tests change its fields and then reload,
// since the table learns of a new row count or new heights when it asks again.
struct TableSource : pal::TableViewDataSource, pal::TableViewDelegate {
  std::int64_t rows = 3;
  std::map<std::int64_t, double> heights;  // rows without an entry take the table's row height
  // Logs each row asked about, in order, so a test can see which rows were measured and not just
  // the resulting heights.
  std::vector<std::int64_t> heightQueries;
  std::string cellIdentifier = "Cell";
  std::string rowIdentifier;
  bool makeOwnCells = false;

  std::int64_t numberOfRowsInTableView(pal::TableView&) override { return rows; }
  pal::Ref<pal::TableRowView> rowViewForRow(pal::TableView& table, std::int64_t) override {
    // With no identifier set, null is returned and the table supplies a row view of its own.
    if (rowIdentifier.empty()) {
      return nullptr;
    }
    // Asks the table for a used row view first and makes one when there is none. A new one needs
    // its identifier set, because that is the key under which it is found again later.
    auto row = std::dynamic_pointer_cast<pal::TableRowView>(table.makeViewWithIdentifier(rowIdentifier));
    if (!row) {
      row = std::make_shared<pal::TableRowView>();
      row->setIdentifier(rowIdentifier);
    }
    return row;
  }
  pal::Ref<pal::View> viewForTableColumn(pal::TableView& table, pal::TableColumn*, std::int64_t) override {
    // Two ways to supply cells: a new one on each call, which the table did not make, or one
    // requested from the table, which can reuse an old cell or run the registered maker.
    if (makeOwnCells) {
      auto cell = std::make_shared<pal::TableCellView>();
      cell->setIdentifier(cellIdentifier);
      return cell;
    }
    return table.makeViewWithIdentifier(cellIdentifier);
  }
  std::optional<double> heightOfRow(pal::TableView&, std::int64_t row) override {
    heightQueries.push_back(row);
    auto it = heights.find(row);
    // No value means no opinion, and the table then uses its common row height.
    return it == heights.end() ? std::nullopt : std::optional<double>(it->second);
  }
};

class TableViewTest : public ::testing::Test {
 protected:
  TableViewTest() {
    table->addTableColumn(std::make_shared<pal::TableColumn>("c", 200));
    table->setDataSource(source);
    table->setDelegate(source);
    // The maker runs when the table has no spare cell to hand out, so this counter tells new cells
    // from reused ones.
    table->registerViewMaker("Cell", [this] {
      ++made;
      return std::make_shared<pal::TableCellView>();
    });
    token = pal::NotificationCenter::defaultCenter().addObserver(
        pal::kTableViewSelectionDidChangeNotification, table, [this](const pal::Notification&) { ++posts; });
  }
  // Gathers the cells of column 0 from top to bottom as plain pointers. They own nothing and serve
  // for comparing identity between reloads.
  std::vector<pal::View*> cells() const {
    std::vector<pal::View*> out;
    for (std::int64_t r = 0; r < table->numberOfRows(); ++r) {
      out.push_back(table->viewAtColumn(0, r));
    }
    return out;
  }

  // The height starts at 0, and loading rows is expected to set it from the sum of the row
  // heights.
  pal::Ref<pal::TableView> table = std::make_shared<pal::TableView>(Rect(0, 0, 200, 0));
  pal::Ref<TableSource> source = std::make_shared<TableSource>();
  int made = 0;
  int posts = 0;
  pal::ObservationToken token;
};

TEST_F(TableViewTest, ReloadReusesTheViewsItMadeByIdentifier) {
  table->reloadData();
  EXPECT_EQ(made, 3);
  const auto first = cells();
  EXPECT_EQ(first[0]->identifier(), "Cell");
  table->reloadData();
  EXPECT_EQ(made, 3);  // all three came back from the pool
  auto again = cells();
  // Spare cells may come back to different rows, so both lists are sorted and compared as sets.
  std::sort(again.begin(), again.end());
  auto sorted = first;
  std::sort(sorted.begin(), sorted.end());
  EXPECT_EQ(again, sorted);

  source->rows = 5;
  table->reloadData();
  // Three cells are reused and two made for the added rows, which brings the total from 3 to 5.
  EXPECT_EQ(made, 5);
  // An identifier with neither a spare view nor a registered maker gives null.
  EXPECT_EQ(table->makeViewWithIdentifier("Unknown"), nullptr);
}

TEST_F(TableViewTest, CellsTheDelegateMakesItselfAreNeverPooledButRowViewsAre) {
  source->makeOwnCells = true;
  source->rowIdentifier = "Row";
  table->reloadData();
  const pal::View* ownCell = table->viewAtColumn(0, 0);
  const pal::TableRowView* row0 = table->rowViewAtRow(0);
  table->reloadData();
  // The delegate's cell carries the registered identifier too, but that alone does not put it in
  // the pool. The table must hand out something else.
  EXPECT_NE(table->makeViewWithIdentifier("Cell").get(), ownCell);
  std::vector<const pal::TableRowView*> rows;
  for (std::int64_t r = 0; r < 3; ++r) {
    rows.push_back(table->rowViewAtRow(r));
  }
  // Row views are pooled by identifier even though the delegate made them. The old one may turn up
  // in any row.
  EXPECT_NE(std::find(rows.begin(), rows.end(), row0), rows.end());
}

TEST_F(TableViewTest, RowsStackFromTheTopWithTheirHeights) {
  source->heights = {{1, 40}};
  table->setRowHeight(20);
  table->reloadData();
  EXPECT_TRUE(table->isFlipped());
  // Rows start where the previous one ends: tops at 0, 20 and 60, and a total height of 20 + 40 +
  // 20 = 80. The row index past the end gives the zero rectangle.
  EXPECT_EQ(table->rectOfRow(0), Rect(0, 0, 200, 20));
  EXPECT_EQ(table->rectOfRow(1), Rect(0, 20, 200, 40));
  EXPECT_EQ(table->rectOfRow(2), Rect(0, 60, 200, 20));
  EXPECT_EQ(table->rectOfRow(3), Rect());
  EXPECT_EQ(table->frame().size.height, 80);
  // A cell's frame is relative to its row view, so y is 0 although the row itself starts at 20.
  EXPECT_EQ(table->viewAtColumn(0, 1)->frame(), Rect(0, 0, 200, 40));
  EXPECT_EQ(table->rowAtPoint({10, 59}), 1);
  // A boundary belongs to the row below it: 59 is still row 1, while 60 is row 2. Below the last
  // row the answer is -1.
  EXPECT_EQ(table->rowAtPoint({10, 60}), 2);
  EXPECT_EQ(table->rowAtPoint({10, 85}), -1);

  auto inner = std::make_shared<pal::View>(Rect(1, 1, 2, 2));
  table->viewAtColumn(0, 2)->addSubview(inner);
  // The lookup climbs from a nested view to the row that holds it. The table itself and a view
  // outside the table belong to no row.
  EXPECT_EQ(table->rowForView(inner.get()), 2);
  EXPECT_EQ(table->rowForView(table.get()), -1);
  pal::View stranger;
  EXPECT_EQ(table->rowForView(&stranger), -1);
}

TEST_F(TableViewTest, NoteHeightAsksOnlyForTheGivenRowsAndRetiles) {
  table->reloadData();
  // The reload has already asked for every height, so the log is emptied to show just the queries
  // that follow.
  source->heightQueries.clear();
  source->heights = {{0, 50}, {2, 50}};  // row 2 changes too, but only row 0 is re-measured
  // Row 7 does not exist and must be skipped without asking the delegate.
  table->noteHeightOfRowsWithIndexesChanged(pal::IndexSet{0, 7});
  EXPECT_EQ(source->heightQueries, (std::vector<std::int64_t>{0}));
  EXPECT_EQ(table->rectOfRow(0).size.height, 50);
  EXPECT_EQ(table->rectOfRow(1).origin.y, 50);
  // Row 2 keeps its old measured height of 17 although the source would now say 50. The rows below
  // row 0 move down without being measured again.
  EXPECT_EQ(table->rectOfRow(2).size.height, 17);
  EXPECT_EQ(table->frame().size.height, 50 + 17 + 17);
  EXPECT_EQ(table->viewAtColumn(0, 0)->frame().size.height, 50);
}

TEST_F(TableViewTest, SelectionChangesPostOnceEach) {
  table->reloadData();
  EXPECT_EQ(table->selectedRow(), -1);
  struct Step {
    pal::IndexSet rows;
    bool extend;
    bool multiple;
    pal::IndexSet expected;
    int postsAfter;
  };
  // The steps run on one table and each starts from the selection the previous one left: extending
  // {2} by 0 gives {0, 2}. The last number is the running total of notifications, so a step that
  // changes nothing repeats it.
  const std::vector<Step> steps = {
      {pal::IndexSet{1}, false, false, pal::IndexSet{1}, 1},
      {pal::IndexSet{1}, false, false, pal::IndexSet{1}, 1},     // unchanged: no post
      {pal::IndexSet{2}, true, false, pal::IndexSet{2}, 2},      // single selection: extend replaces
      {pal::IndexSet{0}, true, true, pal::IndexSet{0, 2}, 3},    // multiple: extend adds
      {pal::IndexSet{9}, false, true, pal::IndexSet{}, 4},       // rows past the end are left out
      {pal::IndexSet{0, 1}, false, false, pal::IndexSet{1}, 5},  // single selection keeps the last
  };
  for (const auto& step : steps) {
    table->setAllowsMultipleSelection(step.multiple);
    table->selectRowIndexes(step.rows, step.extend);
    EXPECT_EQ(table->selectedRowIndexes(), step.expected);
    EXPECT_EQ(posts, step.postsAfter);
  }
  // The row views have to show the same state as the index set.
  EXPECT_TRUE(table->rowViewAtRow(1)->isSelected());
  EXPECT_FALSE(table->rowViewAtRow(0)->isSelected());

  source->rows = 3;
  // Selection is kept by row index across a reload.
  table->reloadData();  // the selected row is still there: nothing changes
  EXPECT_EQ(posts, 5);
  EXPECT_TRUE(table->rowViewAtRow(1)->isSelected());
  source->rows = 1;
  // Row 1 no longer exists, so the reload itself clears the selection and posts one notification.
  // Deselecting when nothing is selected posts none.
  table->reloadData();  // it is gone
  EXPECT_EQ(table->selectedRow(), -1);
  EXPECT_EQ(posts, 6);
  table->deselectAll();
  EXPECT_EQ(posts, 6);
}

TEST_F(TableViewTest, GridLinesAlongRowBottoms) {
  source->makeOwnCells = true;
  table->setRowHeight(10);
  table->reloadData();
  table->setGridColor(pal::Color::redColor());
  // The same table goes through the styles in turn and is drawn anew each time, so lines from an
  // earlier style must not remain.
  for (const unsigned mask :
       {unsigned{pal::TableViewGridNone}, unsigned{pal::TableViewSolidHorizontalGridLineMask},
        unsigned{pal::TableViewDashedHorizontalGridLineMask}}) {
    table->setGridStyleMask(mask);
    auto image = table->cacheDisplayInRect(table->bounds());
    int red = 0;
    for (int x = 0; x < 200; ++x) {
      // Row 0 covers image rows 0 to 9, so its grid line lies in row 9. The loop counts the red
      // pixels across the full width of 200.
      red += image->pixelAt(x, 9)[0] == 255 ? 1 : 0;
    }
    // The inside of a row must stay clear in each style.
    EXPECT_EQ(image->pixelAt(0, 5)[3], 0);
    if (mask == pal::TableViewGridNone) {
      EXPECT_EQ(red, 0);
    } else if (mask == pal::TableViewSolidHorizontalGridLineMask) {
      EXPECT_EQ(red, 200);
    } else {
      // A dashed line must be clearly broken without tying the test to a dash pattern: more than a
      // quarter and less than three quarters of the width is red.
      EXPECT_GT(red, 50);
      EXPECT_LT(red, 150);
    }
  }
}

}  // namespace
