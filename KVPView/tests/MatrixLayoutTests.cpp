// Matrix layout managers: counts that fit, content sizes, cell frames, point, rectangle and drop hit tests
// as tables, for both directions.

#include <gtest/gtest.h>

#include "KVPView/MatrixView/MZRMatrixView.h"
#include "KVPView/MatrixView/MZRMatrixViewHorizonalLayoutManager.h"
#include "KVPView/MatrixView/MZRMatrixViewLayoutManagerFactory.h"
#include "KVPView/MatrixView/MZRMatrixViewVerticalLayoutManager.h"
#include "pal/foundation/Exception.h"
#include "pal/ui/ScrollView.h"

namespace {

using pal::IndexSet;
using pal::NotFound;
using pal::TableViewDropOperation;

class CountSource : public MZRMatrixViewDataSource {
 public:
  explicit CountSource(std::size_t n) : count(n) {}
  std::size_t numberOfItemsInMatrixView(MZRMatrixView&) override { return count; }
  bool isCellAtIndexCanDropOn(MZRMatrixView&, std::size_t index) override {
    asked.push_back(index);
    return dropsOn;
  }
  std::size_t count;
  bool dropsOn = false;
  std::vector<std::size_t> asked;
};

struct Grid {
  Grid(long direction, pal::Rect frame, pal::Size cell, pal::Size spacing, std::size_t items)
      : view(MZRMatrixView::make(frame)), source(std::make_shared<CountSource>(items)) {
    view->setLayoutDirection(direction);
    view->setCellViewSize(cell);
    view->setCellViewSpacing(spacing);
    view->setDataSource(source);
    view->resizeFrame();
  }
  MZRMatrixViewLayoutManager& layout() const { return *view->layoutManager(); }

  pal::Ref<MZRMatrixView> view;
  std::shared_ptr<CountSource> source;
};

// The playlist grid: one row of 154 x 165 cells, 6 apart.
Grid playlist(std::size_t items = 10) {
  return Grid(1, {0, 0, 400, 165}, {154, 165}, {6, 0}, items);
}

TEST(MatrixLayoutTest, FactoryMakesOneManagerPerDirection) {
  auto view = MZRMatrixView::make();
  EXPECT_NE(std::dynamic_pointer_cast<MZRMatrixViewHorizonalLayoutManager>(
                MZRMatrixViewLayoutManagerFactory::createLayoutManagerWithLayoutDirection(1, view)),
            nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<MZRMatrixViewVerticalLayoutManager>(
                MZRMatrixViewLayoutManagerFactory::createLayoutManagerWithLayoutDirection(0, view)),
            nullptr);
  EXPECT_EQ(MZRMatrixViewLayoutManagerFactory::createLayoutManagerWithLayoutDirection(2, view), nullptr);
  EXPECT_EQ(view->layoutDirection(), 1);
  view->setLayoutDirection(2);
  EXPECT_EQ(view->layoutManager(), nullptr);
}

TEST(MatrixLayoutTest, RowsAndColumnsThatFit) {
  struct Case {
    long direction;
    double length;  // frame height (horizontal) or width (vertical)
    pal::Size cell;
    pal::Size spacing;
    std::size_t expected;
  };
  const Case cases[] = {
      {1, 165, {154, 165}, {6, 0}, 1}, {1, 250, {154, 165}, {0, 0}, 2},  // 85 left > 82.5
      {1, 170, {154, 165}, {0, 0}, 1}, {1, 0, {154, 165}, {0, 0}, 1},    // at least one
      {0, 150, {150, 36}, {0, 0}, 1},  {0, 320, {100, 10}, {10, 0}, 3},  // leftover -10
      {0, 380, {100, 10}, {10, 0}, 3}, {0, 390, {100, 10}, {10, 0}, 4},  // 60 left > 50
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction << " length " << c.length);
    const pal::Rect frame =
        c.direction == 1 ? pal::Rect{0, 0, 100, c.length} : pal::Rect{0, 0, c.length, 100};
    auto view = MZRMatrixView::make(frame);
    view->setLayoutDirection(c.direction);
    view->setCellViewSize(c.cell);
    view->setCellViewSpacing(c.spacing);
    auto& layout = *view->layoutManager();
    if (c.direction == 1) {
      EXPECT_EQ(layout.numberOfRows(), c.expected);
      EXPECT_EQ(layout.numberOfColumns(), MZRMatrixViewLayoutManager::kUnbounded);
    } else {
      EXPECT_EQ(layout.numberOfColumns(), c.expected);
      EXPECT_EQ(layout.numberOfRows(), MZRMatrixViewLayoutManager::kUnbounded);
    }
  }
}

TEST(MatrixLayoutTest, ContentSizes) {
  EXPECT_EQ(playlist(10).view->frame().size, (pal::Size{1594, 165}));
  EXPECT_EQ(playlist(0).view->frame().size, (pal::Size{0, 165}));
  Grid effects(0, {0, 0, 150, 10}, {150, 36}, {0, 0}, 3);
  EXPECT_EQ(effects.view->frame().size, (pal::Size{150, 108}));
  Grid empty(0, {0, 0, 150, 10}, {150, 36}, {0, 0}, 0);
  EXPECT_EQ(empty.view->frame().size, (pal::Size{150, 0}));
  // Two rows with a row gap: 7 items fill four columns.
  Grid twoRows(1, {0, 0, 10, 210}, {100, 100}, {10, 10}, 7);
  EXPECT_EQ(twoRows.view->frame().size, (pal::Size{430, 210}));
}

TEST(MatrixLayoutTest, ItemFrames) {
  Grid effects(0, {0, 0, 150, 10}, {150, 36}, {0, 0}, 3);
  EXPECT_EQ(effects.layout().itemFrameAtIndex(0), (pal::Rect{0, 0, 150, 36}));
  EXPECT_EQ(effects.layout().itemFrameAtIndex(1), (pal::Rect{0, 36, 150, 36}));
  EXPECT_EQ(effects.layout().itemFrameAtIndex(2), (pal::Rect{0, 72, 150, 36}));
  Grid three(0, {0, 0, 320, 10}, {100, 50}, {10, 5}, 9);
  EXPECT_EQ(three.layout().itemFrameAtIndex(4), (pal::Rect{110, 55, 100, 50}));
  Grid twoRows(1, {0, 0, 10, 210}, {100, 100}, {10, 10}, 7);
  EXPECT_EQ(twoRows.layout().itemFrameAtIndex(3), (pal::Rect{110, 110, 100, 100}));
  EXPECT_EQ(twoRows.layout().cellIndexWithRowIndex(1, 1), 3u);
  EXPECT_EQ(twoRows.layout().rectOfRow(1), (pal::Rect{0, 110, std::numeric_limits<double>::max(), 100}));
}

TEST(MatrixLayoutTest, PointHits) {
  auto grid = playlist(10);
  struct Case {
    pal::Point point;
    std::size_t expected;
  };
  const Case cases[] = {
      {{20, 20}, 0},          {{160, 0}, 1},         {{158, 20}, NotFound},  // gap
      {{153.9, 164.9}, 0},    {{154, 20}, NotFound}, {{1593, 20}, 9},
      {{1600, 20}, NotFound},  // the empty slot after the last item
      {{20, 170}, NotFound},   // below the only row
      {{-5, 20}, NotFound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point.toString());
    EXPECT_EQ(grid.layout().indexOfItemAtPoint(c.point), c.expected);
  }
  // A vertical grid: a point right of the last column names no item (not one of the next row).
  Grid three(0, {0, 0, 320, 10}, {100, 100}, {10, 10}, 9);
  EXPECT_EQ(three.layout().indexOfItemAtPoint({150, 150}), 4u);
  EXPECT_EQ(three.layout().indexOfItemAtPoint({335, 20}), NotFound);
}

TEST(MatrixLayoutTest, RectQueries) {
  // Three columns of 100 x 100 cells, 10 apart both ways; 20 items in 7 rows.
  Grid grid(0, {0, 0, 320, 10}, {100, 100}, {10, 10}, 20);
  struct Case {
    pal::Rect rect;
    IndexSet expected;
  };
  const Case cases[] = {
      {{0, 0, 320, 100}, IndexSet(pal::Range{0, 3})},    // exactly row 0
      {{0, 0, 320, 110}, IndexSet(pal::Range{0, 3})},    // touches the top of row 1: not in it
      {{0, 0, 320, 111}, IndexSet(pal::Range{0, 6})},    // a partly visible bottom row is included
      {{0, 105, 320, 100}, IndexSet(pal::Range{3, 3})},  // starts in the gap after row 0
      {{0, 0, 105, 500}, IndexSet({0, 3, 6, 9, 12})},    // ends in the gap after column 0
      {{105, 0, 10, 100}, IndexSet({1})},                // starts in the gap before column 1
      {{0, 660, 320, 400}, IndexSet({18, 19})},          // items past the count are left out
      {{0, 0, 0, 0}, IndexSet()},
      {{-50, -50, 100, 100}, IndexSet({0})},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rect.toString());
    EXPECT_EQ(grid.layout().indexOfItemsInRect(c.rect), c.expected);
  }
  // A horizontal grid showing both its rows (with a row gap) includes the last row.
  Grid twoRows(1, {0, 0, 10, 210}, {100, 100}, {0, 10}, 10);
  EXPECT_EQ(twoRows.layout().indexOfItemsInRect({0, 0, 250, 210}), IndexSet(pal::Range{0, 6}));
  EXPECT_TRUE(grid.layout().visibleItemIndexes().isEmpty());  // no scroll view
}

TEST(MatrixLayoutTest, DropHitTests) {
  auto grid = playlist(10);
  struct Case {
    pal::Point point;
    bool dropsOn;
    TableViewDropOperation operation;
    std::size_t index;
  };
  const Case cases[] = {
      {{140, 20}, false, TableViewDropOperation::Above, 1},  // right half of cell 0
      {{60, 20}, false, TableViewDropOperation::Above, 0},   // left half
      {{158, 20}, false, TableViewDropOperation::Above, 0},  // gap after cell 0: before the slot's cell
      {{60, 20}, true, TableViewDropOperation::On, 0},
      {{140, 20}, true, TableViewDropOperation::On, 0},
      {{1590, 20}, false, TableViewDropOperation::Above, 10},  // right half of the last: after it
      {{3000, 20}, false, TableViewDropOperation::Above, 10},  // far past the items: after the last
      {{3000, 20}, true, TableViewDropOperation::Above, 10},   // empty slots take no drop on them
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.point.toString() << " on " << c.dropsOn);
    grid.source->dropsOn = c.dropsOn;
    std::size_t index = NotFound;
    EXPECT_EQ(grid.layout().dropHitTest(c.point, &index), c.operation);
    EXPECT_EQ(index, c.index);
    EXPECT_EQ(grid.layout().dropHitTest(c.point, nullptr), c.operation);
  }
  for (std::size_t asked : grid.source->asked) {
    EXPECT_LT(asked, 10u);
  }
}

TEST(MatrixLayoutTest, ManagersTakeTheBorderAndTheCrossScrollerOff) {
  auto scroll = std::make_shared<pal::ScrollView>(pal::Rect{0, 0, 300, 200});
  scroll->setBorderType(pal::BorderType::BezelBorder);
  scroll->setHasVerticalScroller(true);
  scroll->setHasHorizontalScroller(true);
  auto view = MZRMatrixView::make({0, 0, 300, 200});
  scroll->setDocumentView(view);
  view->setLayoutDirection(0);
  EXPECT_EQ(scroll->borderType(), pal::BorderType::NoBorder);
  EXPECT_FALSE(scroll->hasHorizontalScroller());
  EXPECT_TRUE(scroll->hasVerticalScroller());
  view->setLayoutDirection(1);
  EXPECT_FALSE(scroll->hasVerticalScroller());
}

TEST(MatrixLayoutTest, TheBaseManagerHasNoIndexes) {
  auto view = MZRMatrixView::make();
  MZRMatrixViewLayoutManager base(view);
  EXPECT_EQ(base.numberOfRows(), 0u);
  EXPECT_THROW(base.cellIndexWithRowIndex(0, 0), pal::InvalidArgumentException);
  EXPECT_EQ(base.indexOfItemAtPoint({10, 10}), NotFound);
}

}  // namespace
