// Matrix view inside a scroll view in a window: cells made only for what shows, reuse on scroll, selection
// by clicks, double clicks, the delayed drag start, insert and remove, and drops with the insertion line.

#include <gtest/gtest.h>

#include <set>

#include "KVPView/MatrixView/MZRMatrixView.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/ui/Menu.h"
#include "pal/ui/ScrollView.h"
#include "pal/ui/Window.h"

namespace {

using namespace std::chrono_literals;
using pal::Event;
using pal::EventType;
using pal::IndexSet;

// Runs a matrix view as the document of a scroll view in a window and checks what it shows,
// selects, drags and accepts. The fixture's show() wires the matrix to a recording delegate and
// data source; tests then send events through the window or call the matrix directly, and compare
// the visible cells, the selection and the recorded calls. Counts and refusals that should affect
// the first load have to be set before show(), because entering the window already asks for cells.
// Delayed drags run on the fixture's manual clock, so they start when a test advances it.
class CellView : public pal::View {
 public:
  using pal::View::View;
  // Counting here lets a test tell a view handed out again from the pool from one that was newly
  // made.
  void prepareForReuse() override { ++reused; }
  int reused = 0;
};

class Delegate : public MZRMatrixViewDelegate {
 public:
  // The index is recorded before a refusal is considered, so asked also holds indexes that got no
  // view. The pool is tried before a new view is made, which keeps madeCount equal to the number
  // of distinct views created.
  pal::Ref<pal::View> viewAtIndex(MZRMatrixView& view, std::size_t index) override {
    asked.push_back(index);
    if (noViewFor.count(index) != 0) {
      return nullptr;
    }
    if (auto reused = view.makeViewWithIdentifier("cell")) {
      return reused;
    }
    auto made = std::make_shared<CellView>();
    // The identifier is the key under which the view is pooled; without it,
    // makeViewWithIdentifier("cell") could not find the view later.
    made->setIdentifier("cell");
    ++madeCount;
    return made;
  }
  // A cleared selection arrives as std::nullopt, not as an empty set, so the optional is stored as
  // it comes.
  void selectionDidChange(MZRMatrixView&, const std::optional<IndexSet>& selection) override {
    selections.push_back(selection);
  }
  void didDoubleClickAtIndex(MZRMatrixView&, std::size_t index, pal::View* view) override {
    doubleClicks.emplace_back(index, view);
  }

  std::set<std::size_t> noViewFor;
  std::vector<std::size_t> asked;
  int madeCount = 0;
  std::vector<std::optional<IndexSet>> selections;
  // The view pointers are kept for identity comparison and do not own the views.
  std::vector<std::pair<std::size_t, pal::View*>> doubleClicks;
};

// Answers from count, which a test has to change itself before it tells the matrix about inserted
// or removed cells.
class DataSource : public MZRMatrixViewDataSource {
 public:
  std::size_t numberOfItemsInMatrixView(MZRMatrixView&) override { return count; }
  // Returning null leaves the item out of a drag. The text names the index, for example "item 7",
  // so the pasteboard shows which items were carried and in what order.
  pal::Ref<pal::PasteboardWriting> pasteboardWriterForCell(MZRMatrixView&, std::size_t index) override {
    if (index >= count || noWriterFor.count(index) != 0) {
      return nullptr;
    }
    auto item = pal::PasteboardItem::make();
    item->setString("item " + std::to_string(index), "org.example.player.item");
    return item;
  }
  void draggingSessionWillBeginAtPoint(MZRMatrixView&,
                                       pal::DraggingSession&,
                                       pal::Point,
                                       const IndexSet& indexes) override {
    willBegin.push_back(indexes);
  }
  void draggingSessionEndedAtPoint(MZRMatrixView&, pal::DraggingSession&, pal::Point, unsigned op) override {
    endedOperations.push_back(op);
  }
  // Answers Move whatever the drag offers, so a Move coming back from the matrix shows that this
  // answer was used and not the Copy that external drags offer.
  unsigned validateDrop(MZRMatrixView&,
                        pal::DraggingInfo&,
                        std::size_t index,
                        pal::TableViewDropOperation op) override {
    proposals.emplace_back(index, op);
    return pal::DragOperationMove;
  }
  bool acceptDrop(MZRMatrixView&,
                  pal::DraggingInfo&,
                  std::size_t index,
                  pal::TableViewDropOperation op) override {
    drops.emplace_back(index, op);
    return true;
  }

  std::size_t count = 10;
  std::set<std::size_t> noWriterFor;
  std::vector<IndexSet> willBegin;
  std::vector<unsigned> endedOperations;
  std::vector<std::pair<std::size_t, pal::TableViewDropOperation>> proposals;
  std::vector<std::pair<std::size_t, pal::TableViewDropOperation>> drops;
};

// The playlist grid: one row of 154 x 165 cells, 6 apart, in a 400-wide scroll view.
class MatrixViewTest : public ::testing::Test {
 protected:
  // The interval is a static setting of Event, so it is set anew for every test. Half a second is
  // also what the drag tests advance the clock by to start a drag.
  MatrixViewTest() { pal::Event::setDoubleClickInterval(0.5); }

  // Delegate, data source and cell metrics are in place before the scroll view joins the window,
  // since that step triggers the load. With the defaults the ten cells take 10 * 154 + 9 * 6 =
  // 1594 points, of which 400 are in sight.
  void show(pal::Size cell = {154, 165}, pal::Size spacing = {6, 0}, double width = 400) {
    window = pal::Window::make({width, 300});
    scroll = std::make_shared<pal::ScrollView>(pal::Rect{0, 0, width, 165});
    matrix = MZRMatrixView::make({0, 0, width, 165});
    matrix->setCellViewSize(cell);
    matrix->setCellViewSpacing(spacing);
    matrix->setDelegate(delegate);
    matrix->setDataSource(source);
    scroll->setDocumentView(matrix);
    window->contentView()->addSubview(scroll);  // entering the window reloads
  }

  // Window location of a point in the matrix (flipped, 165 high, at the bottom of the window).
  pal::Point at(pal::Point inMatrix) const { return matrix->convertPointToView(inMatrix, nullptr); }
  // The time t and the click count are merely stamped on the event. The manual clock does not
  // move, so a pending drag start stays pending until the test advances it.
  void press(pal::Point inMatrix, int clicks = 1, unsigned flags = 0, double t = 1) {
    window->sendEvent(Event::mouseEvent(EventType::LeftMouseDown, at(inMatrix), flags, t, clicks));
  }
  void release(pal::Point inMatrix, int clicks = 1, double t = 1.1) {
    window->sendEvent(Event::mouseEvent(EventType::LeftMouseUp, at(inMatrix), 0, t, clicks));
  }
  // Returns the keys in the container's own order; the tests compare them with ascending lists.
  std::vector<std::size_t> shownIndexes() const {
    std::vector<std::size_t> keys;
    for (const auto& [index, view] : matrix->visibleCellViews()) {
      keys.push_back(index);
    }
    return keys;
  }

  pal::ManualClock clock;
  // Declared after clock and before the views: the scope is installed before any view exists, and
  // it is destroyed before the clock it refers to.
  pal::Clock::Scope scope{clock};
  std::shared_ptr<Delegate> delegate = std::make_shared<Delegate>();
  std::shared_ptr<DataSource> source = std::make_shared<DataSource>();
  pal::Ref<pal::Window> window;
  pal::Ref<pal::ScrollView> scroll;
  pal::Ref<MZRMatrixView> matrix;
};

using Indexes = std::vector<std::size_t>;

// Cells start every 160 points. Cell 2 begins at 320, inside the 400 points in sight, while cell 3
// begins at 480 and gets no view.
TEST_F(MatrixViewTest, EnteringTheWindowShowsOnlyTheCellsInSight) {
  show();
  EXPECT_EQ(matrix->frame().size, (pal::Size{1594, 165}));
  EXPECT_EQ(shownIndexes(), (Indexes{0, 1, 2}));  // cell 2 is partly in sight
  EXPECT_EQ(matrix->subviews().size(), 3u);
  EXPECT_EQ(matrix->visibleCellViews().at(1)->frame(), (pal::Rect{160, 0, 154, 165}));
  EXPECT_EQ(delegate->madeCount, 3);
}

TEST_F(MatrixViewTest, ScrollingPoolsCellsOutOfSightAndReusesThemByIdentifier) {
  show();
  // Taken before the scroll so that the same object can be recognised afterwards under another
  // index.
  const pal::View* first = matrix->visibleCellViews().at(0).get();
  // A precise wheel gesture moving the content 330 points left.
  window->sendEvent(Event::scrollWheelEvent(at({100, 50}), 0, 2, -330, 0, true));
  EXPECT_EQ(scroll->documentVisibleRect(), (pal::Rect{330, 0, 400, 165}));
  // The visible span is now 330 to 730. Cell 1 ends at 314 and is gone, cell 2 still reaches 474,
  // and cell 4 starts at 640.
  EXPECT_EQ(shownIndexes(), (Indexes{2, 3, 4}));
  EXPECT_EQ(matrix->subviews().size(), 3u);
  EXPECT_EQ(delegate->madeCount, 3);  // 3 and 4 got the views of 0 and 1
  EXPECT_TRUE(matrix->recycleViews().at("cell").empty());
  EXPECT_EQ(static_cast<const CellView*>(first)->reused, 1);
  EXPECT_EQ(first->superview(), matrix.get());

  // Views without an identifier leave the view and are not pooled.
  for (const auto& [index, view] : matrix->visibleCellViews()) {
    view->setIdentifier("");
  }
  // From 1200 on, cell 7 is still partly in sight because it ends at 1274. The three views that
  // left had no identifier, so three more are made and madeCount goes from 3 to 6.
  scroll->contentView()->scrollToPoint({1200, 0});
  EXPECT_EQ(shownIndexes(), (Indexes{7, 8, 9}));
  EXPECT_EQ(matrix->recycleViews().at("cell").size(), 0u);
  EXPECT_EQ(delegate->madeCount, 6);
}

TEST_F(MatrixViewTest, ResizingTheScrollViewShowsTheCellsThatCameIntoSight) {
  show();
  scroll->setFrameSize({700, 165});
  // Cell 4 starts at 640, within the new width of 700; cell 5 would start at 800.
  EXPECT_EQ(shownIndexes(), (Indexes{0, 1, 2, 3, 4}));
}

TEST_F(MatrixViewTest, ADelegateWithoutAViewForAnItemLeavesItOutAndIsAskedAgain) {
  delegate->noViewFor = {1};
  show();
  EXPECT_EQ(shownIndexes(), (Indexes{0, 2}));
  EXPECT_FALSE(matrix->visibleCellIndexSet().containsIndex(1));
  EXPECT_EQ(matrix->subviews().size(), 2u);
  delegate->noViewFor.clear();
  // Nothing has scrolled or reloaded in between, so this call alone has to notice that item 1
  // still lacks a view.
  matrix->makeCellViewDisplay();
  EXPECT_EQ(shownIndexes(), (Indexes{0, 1, 2}));
}

TEST_F(MatrixViewTest, ClicksSelectTheCellUnderTheMouseWhateverTheModifiers) {
  source->count = 2;
  show();
  struct Case {
    pal::Point point;
    unsigned flags;
    std::optional<IndexSet> expected;
  };
  const Case cases[] = {
      {{200, 50}, 0, IndexSet({1})},
      {{157, 50}, 0, std::nullopt},  // the gap between cells
      {{20, 50}, pal::EventModifierFlagShift, IndexSet({0})},
      {{200, 50}, pal::EventModifierFlagCommand, IndexSet({1})},  // replaces, does not extend
  };
  // The cases build on one another: each one changes the selection left by the previous one. The
  // recordings are cleared first, so the size check proves that a press and release together
  // report a single change.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point.toString());
    delegate->selections.clear();
    press(c.point, 1, c.flags);
    release(c.point);
    EXPECT_EQ(matrix->selectedCellIndexs(), c.expected);
    ASSERT_EQ(delegate->selections.size(), 1u);
    EXPECT_EQ(delegate->selections[0], c.expected);
  }
}

TEST_F(MatrixViewTest, AClickOnTheEmptySlotAfterTheLastItemSelectsNothing) {
  source->count = 3;
  // Two rows of 80 and a gap of 5 fill the height of 165. Items run down the columns, so item 2 is
  // at (160, 0) and the slot below it, at (160, 85), would be index 3, which is past the count.
  show({154, 80}, {6, 5});  // two rows: the second column holds item 2 and an empty slot
  press({200, 20});
  release({200, 20});
  EXPECT_EQ(matrix->selectedCellIndexs(), IndexSet({2}));
  // Item 2 is selected at this point, so the result shows that the click clears a selection and
  // does not just leave it empty.
  press({200, 120});
  release({200, 120});
  EXPECT_EQ(matrix->selectedCellIndexs(), std::nullopt);
  EXPECT_EQ(delegate->selections.back(), std::nullopt);
}

TEST_F(MatrixViewTest, ADoubleClickIsReportedOnceWithTheCellAndStartsNoDrag) {
  show();
  // lastSession() is static and may still hold a session from another test, so the check is that
  // it stays the same, not that it is null.
  const auto before = pal::DraggingSession::lastSession();
  press({200, 50}, 1, 0, 1.0);
  release({200, 50}, 1, 1.05);
  press({200, 50}, 2, 0, 1.1);
  release({200, 50}, 2, 1.15);
  // Well past the half second, so a drag start left pending by either press would have fired by
  // now.
  clock.advance(1s);
  ASSERT_EQ(delegate->doubleClicks.size(), 1u);
  EXPECT_EQ(delegate->doubleClicks[0].first, 1u);
  EXPECT_EQ(delegate->doubleClicks[0].second, matrix->visibleCellViews().at(1).get());
  EXPECT_EQ(pal::DraggingSession::lastSession(), before);
}

TEST_F(MatrixViewTest, APressHeldForTheIntervalDragsTheSelectedCells) {
  show();
  press({200, 50});
  EXPECT_TRUE(matrix->mouseDownEventForDrag().has_value());
  // The selection may hold items out of sight; a writer-less item is left out.
  matrix->setSelectedCellIndexs(IndexSet({0, 1, 5, 7}));
  source->noWriterFor = {5};
  clock.advance(500ms);
  auto session = pal::DraggingSession::lastSession();
  ASSERT_NE(session, nullptr);
  EXPECT_EQ(session->source().get(), matrix.get());
  // Item 5 has no writer and drops out, while item 7 stays although it has no visible cell. The
  // begin callback and the pasteboard have to agree with this set.
  EXPECT_EQ(matrix->draggingIndexSet(), IndexSet({0, 1, 7}));
  EXPECT_EQ(source->willBegin, (std::vector<IndexSet>{IndexSet({0, 1, 7})}));
  ASSERT_EQ(session->draggingItems().size(), 3u);
  // Entry 1 is also item 1, so its frame starts at 154 + 6 = 160.
  EXPECT_EQ(session->draggingItems()[1]->draggingFrame(), (pal::Rect{160, 0, 154, 165}));
  ASSERT_NE(session->draggingItems()[1]->image(), nullptr);
  std::vector<std::string> carried;
  for (const auto& item : session->draggingPasteboard()->pasteboardItems()) {
    carried.push_back(*item->stringForType("org.example.player.item"));
  }
  EXPECT_EQ(carried, (std::vector<std::string>{"item 0", "item 1", "item 7"}));
  EXPECT_EQ(session->sourceOperationMask(pal::DraggingContext::WithinApplication), pal::DragOperationMove);
  EXPECT_EQ(session->sourceOperationMask(pal::DraggingContext::OutsideApplication), pal::DragOperationDelete);
  // Ending the session by hand stands in for the mouse release and passes the operation on to the
  // data source.
  session->end({5, 5}, pal::DragOperationMove);
  EXPECT_EQ(source->endedOperations, (std::vector<unsigned>{pal::DragOperationMove}));
}

TEST_F(MatrixViewTest, AReleaseBeforeTheIntervalStartsNoDrag) {
  show();
  const auto before = pal::DraggingSession::lastSession();
  press({200, 50});
  clock.advance(300ms);
  release({200, 50});
  clock.advance(1s);
  EXPECT_EQ(pal::DraggingSession::lastSession(), before);
  // A second press re-arms: only its own interval counts.
  press({200, 50}, 1, 0, 3);
  // If the second press were still armed it would fire during the third one: 300 + 300 ms is past
  // its interval. The third press itself needs the further 200 ms to reach 500.
  clock.advance(300ms);
  release({200, 50}, 1, 3.3);
  press({20, 50}, 1, 0, 4);
  clock.advance(300ms);
  EXPECT_EQ(pal::DraggingSession::lastSession(), before);
  clock.advance(200ms);
  EXPECT_NE(pal::DraggingSession::lastSession(), before);
}

TEST_F(MatrixViewTest, InsertingMovesCellsAndSelectionAndMakesTheInsertedCells) {
  source->count = 20;
  // At 399 points cell 9, from 360 to 400, is partly in sight and cell 10, starting at 400, is
  // not.
  show({40, 165}, {0, 0}, 399);  // cells 0 to 9 in sight
  ASSERT_EQ(shownIndexes(), (Indexes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  matrix->setSelectedCellIndexs(IndexSet({5}));
  const pal::View* formerThree = matrix->visibleCellViews().at(3).get();
  // Drops the requests of the first load, so that asked holds just what the insertion causes.
  delegate->asked.clear();
  source->count = 22;
  // The count comes first, then the index: two cells are inserted at index 3. The former cell 3
  // becomes 5 and moves to 5 * 40 = 200, and selected item 5 becomes 7. Cells that are merely
  // shifted keep their views, so the delegate is asked for 3 and 4 alone.
  matrix->insertCells(2, 3);
  EXPECT_EQ(matrix->visibleCellViews().at(5).get(), formerThree);
  EXPECT_EQ(formerThree->frame(), (pal::Rect{200, 0, 40, 165}));
  EXPECT_EQ(matrix->selectedCellIndexs(), IndexSet({7}));
  EXPECT_EQ(delegate->selections.back(), IndexSet({7}));
  EXPECT_EQ(delegate->asked, (Indexes{3, 4}));
  EXPECT_EQ(matrix->frame().width(), 22 * 40);
}

TEST_F(MatrixViewTest, RemovingPoolsTheRemovedCellsAndShiftsTheSelection) {
  source->count = 20;
  show({40, 165}, {0, 0}, 399);
  matrix->setSelectedCellIndexs(IndexSet({2, 6}));
  const pal::View* removedOne = matrix->visibleCellViews().at(1).get();
  const pal::View* formerFive = matrix->visibleCellViews().at(5).get();
  source->count = 18;
  matrix->removeCellsAtIndexes(IndexSet({1, 4}));
  // One removed index lies below 2 and two lie below 6, so the selection becomes 2 - 1 = 1 and 6 -
  // 2 = 4.
  EXPECT_EQ(matrix->selectedCellIndexs(), IndexSet({1, 4}));
  EXPECT_EQ(matrix->visibleCellViews().at(3).get(), formerFive);
  EXPECT_EQ(formerFive->frame().minX(), 120);
  // 8 and 9 came into sight and took the two pooled views.
  EXPECT_EQ(shownIndexes(), (Indexes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
  EXPECT_TRUE(matrix->recycleViews().at("cell").empty());
  EXPECT_EQ(static_cast<const CellView*>(removedOne)->reused, 1);
}

TEST_F(MatrixViewTest, DropsProposeInsertionIndexesAndDrawTheLine) {
  show();
  struct Case {
    pal::Point point;
    std::size_t index;
    double lineX;
  };
  // The line is 2 wide and centred on the insertion place. Before cell 1 that is the middle of the
  // gap from 154 to 160, so it starts at 157 - 1 = 156. Index 0 has no gap before it, so the line
  // is centred on 0 and starts at -1.
  const Case cases[] = {
      {{140, 20}, 1, 156},  // middle of the gap before cell 1
      {{60, 20}, 0, -1},    // left edge: half outside the view
      {{158, 20}, 0, -1},   // in the gap: before the slot's cell
  };
  // A null source marks a drag that did not start in this matrix.
  auto info = pal::DraggingInfo::make(nullptr, pal::DragOperationCopy);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.point.toString());
    info->setDraggingLocation(at(c.point));
    EXPECT_EQ(matrix->draggingUpdated(*info), pal::DragOperationMove);
    EXPECT_EQ(source->proposals.back(), std::make_pair(c.index, pal::TableViewDropOperation::Above));
    ASSERT_NE(matrix->currentDropTargetIndicator(), nullptr);
    EXPECT_EQ(matrix->currentDropTargetIndicator()->frame(), (pal::Rect{c.lineX, 0, 2, 165}));
    EXPECT_EQ(matrix->currentDropTargetIndicator()->superview(), matrix.get());
  }
  matrix->draggingExited(info.get());
  EXPECT_EQ(matrix->currentDropTargetIndicator(), nullptr);
}

TEST_F(MatrixViewTest, AnExternalDropKeepsTheSelectionAnInternalOneClearsIt) {
  show();
  matrix->setSelectedCellIndexs(IndexSet({0}));
  auto external = pal::DraggingInfo::make(nullptr, pal::DragOperationCopy);
  external->setDraggingLocation(at({140, 20}));
  matrix->draggingEntered(*external);
  EXPECT_TRUE(matrix->performDragOperation(*external));
  EXPECT_EQ(source->drops.back(), std::make_pair(std::size_t{1}, pal::TableViewDropOperation::Above));
  EXPECT_EQ(matrix->currentDropTargetIndicator(), nullptr);
  EXPECT_EQ(matrix->selectedCellIndexs(), IndexSet({0}));

  // This press selects cell 0 and, once held for the interval, makes the matrix the source of the
  // session, which is what makes the next drop internal.
  press({20, 50});
  clock.advance(500ms);
  auto session = pal::DraggingSession::lastSession();
  ASSERT_NE(session, nullptr);
  auto internal = pal::DraggingInfo::makeForSession(*session);
  EXPECT_EQ(internal->draggingSourceOperationMask(), pal::DragOperationMove);
  internal->setDraggingLocation(at({1000, 20}));  // past the visible cells: still a real slot
  EXPECT_TRUE(matrix->performDragOperation(*internal));
  // Slot 6 spans 960 to 1114 with its middle at 1037. Point 1000 is in the left half, so the drop
  // goes before item 6.
  EXPECT_EQ(source->drops.back(), std::make_pair(std::size_t{6}, pal::TableViewDropOperation::Above));
  EXPECT_EQ(matrix->selectedCellIndexs(), std::nullopt);
}

TEST_F(MatrixViewTest, RightClickSelectsAndShowsTheMenu) {
  show();
  std::vector<std::string> shown;
  // The presenter is a static setting and captures locals by reference, so it has to be removed
  // again before this test returns.
  pal::Menu::setContextMenuPresenter([&](const pal::Ref<pal::Menu>& menu, const Event&, pal::View* view) {
    shown.push_back(menu->title());
    EXPECT_EQ(view, matrix.get());
  });
  matrix->setMenu(pal::Menu::make("Playlist"));
  window->sendEvent(Event::mouseEvent(EventType::RightMouseDown, at({200, 50}), 0, 1));
  EXPECT_EQ(matrix->selectedCellIndexs(), IndexSet({1}));
  EXPECT_EQ(shown, (std::vector<std::string>{"Playlist"}));
  pal::Menu::setContextMenuPresenter(nullptr);
}

TEST_F(MatrixViewTest, WithoutADataSourceNothingShows) {
  // Has to come before show(), which then hands the matrix a null data source.
  source.reset();
  show();
  EXPECT_TRUE(matrix->subviews().empty());
  EXPECT_EQ(matrix->frame().width(), 0);
}

}  // namespace
