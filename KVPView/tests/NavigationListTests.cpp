// Navigation list pages: rows and heights, cascade pushes, grid and background settings, the "expanded"
// hook, single-selection lists and their change notification, and the item view controllers.

#include <gtest/gtest.h>

#include "KVPView/Navigation/MZRNavigationCheckItemRowView.h"
#include "KVPView/Navigation/MZRNavigationController.h"
#include "KVPView/Navigation/MZRNavigationExpandableItemViewController.h"
#include "KVPView/Navigation/MZRNavigationListViewController.h"
#include "KVPView/Navigation/MZRNavigationSelectionListViewController.h"
#include "KVPView/Navigation/ViewControllerMZRNavigation.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/ui/Window.h"

namespace {

using namespace std::chrono_literals;
using pal::Rect;

using Items = std::vector<pal::Ref<MZRNavigationListItem>>;

// Tests whole navigation list pages, from the items given to a controller, through the table it
// loads, to the row heights, pushed pages, colours and notifications that result. A typical test
// builds a page from items, loads its view so that the table exists, then changes an item, a cell
// or a setting and reads the table back. The fixture runs on a hand-driven clock, so settle()
// brings a page push to its end without waiting. Small subclasses play the part of application
// code, with items that hold their own state, pages that size rows and lists with their own row
// class.
Items plainItems(int count) {
  Items items;
  for (int i = 0; i < count; ++i) {
    items.push_back(std::make_shared<MZRNavigationListItem>("Item " + std::to_string(i)));
  }
  return items;
}

// Reads the table's laid-out rectangles and not the controller's answers, so a new height shows up
// here only once the table has measured the row again.
std::vector<double> rowHeights(const pal::TableView& table) {
  std::vector<double> heights;
  for (std::int64_t r = 0; r < table.numberOfRows(); ++r) {
    heights.push_back(table.rectOfRow(r).size.height);
  }
  return heights;
}

class NavigationListTest : public ::testing::Test {
 protected:
  // Time moves first, so that work due within two seconds becomes ready; then the run loop runs
  // until runOnce() returns false. Work that kept queueing itself would make this loop endless.
  void settle() {
    clock.advance(2s);
    while (pal::RunLoop::current().runOnce()) {
    }
  }
  pal::ManualClock clock;
  // Declared after the clock because it is built from it. Members are destroyed in reverse order,
  // so the clock outlives the scope.
  pal::Clock::Scope scope{clock};
};

TEST_F(NavigationListTest, PlainRowsAndExpandableRowsTakeTheirHeights) {
  Items items = plainItems(3);
  auto expandable = std::make_shared<MZRNavigationExpandableItemView>();
  auto prepared = std::make_shared<MZRNavigationListItem>("Speed");
  // The item brings its own cell, so the table must show this very view, at 32 and not at the
  // plain 45.
  prepared->setItemView(expandable);
  items.push_back(prepared);
  auto list = std::make_shared<MZRNavigationListViewController>(items);
  list->view();
  pal::TableView& table = *list->listView();
  EXPECT_EQ(rowHeights(table), (std::vector<double>{45, 45, 45, 32}));
  // The rows fill the table without gaps: 3 x 45 + 32 = 167, and 199 once the last row has grown
  // to 64.
  EXPECT_EQ(table.frame().size.height, 45 * 3 + 32);
  EXPECT_EQ(table.viewAtColumn(0, 3), expandable.get());
  EXPECT_EQ(expandable->objectValue(), prepared);

  expandable->setExpanded(true);  // the cell re-measures its own row
  EXPECT_EQ(rowHeights(table), (std::vector<double>{45, 45, 45, 64}));
  EXPECT_EQ(table.frame().size.height, 45 * 3 + 64);

  // A prepared cell stays its item's: after a reload it is the same view again, never pooled.
  table.reloadData();
  // The second reload matters: a cell that the first one had put in the reuse pool could be handed
  // to a plain row here.
  table.reloadData();
  EXPECT_EQ(table.viewAtColumn(0, 3), expandable.get());
  for (std::int64_t r = 0; r < 3; ++r) {
    EXPECT_NE(table.viewAtColumn(0, r), expandable.get());
    EXPECT_EQ(table.viewAtColumn(0, r)->identifier(), "NavigationListItemView");
  }
}

TEST_F(NavigationListTest, CascadeRowPushesItsPageWhenItsButtonIsClicked) {
  auto audio = std::make_shared<pal::ViewController>();
  audio->setTitle("Audio");
  Items items = plainItems(1);
  // Having a page is what gives this row a cascade cell; the item before it has none and gets the
  // plain cell.
  items.push_back(std::make_shared<MZRNavigationListItem>("Audio", audio));
  auto list = std::make_shared<MZRNavigationListViewController>(items);
  list->setTitle("Effects");
  auto nav = MZRNavigationController::makeWithRootViewController(list);
  auto window = pal::Window::make({320, 480});
  window->setContentView(nav->view());

  pal::TableView& table = *list->listView();
  auto* cell = dynamic_cast<MZRNavigationCascadeItemView*>(table.viewAtColumn(0, 1));
  // The checks below dereference the cell, so the test must stop here if the row holds another
  // kind of view.
  ASSERT_NE(cell, nullptr);
  EXPECT_EQ(cell->identifier(), "NavigationCascadeItemView");
  EXPECT_EQ(cell->objectValue(), items[1]);
  ASSERT_NE(cell->cascadeButton(), nullptr);
  EXPECT_FALSE(cell->cascadeButton()->isHidden());
  EXPECT_EQ(table.viewAtColumn(0, 0)->identifier(), "NavigationListItemView");
  EXPECT_EQ(cell->frame(), Rect(0, 0, 230, 45));

  // A click in the cell, away from its subviews, works the button.
  const pal::Point inCell = cell->convertPointToView({5, 5}, nullptr);
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseDown, inCell, 0, 1));
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseUp, inCell, 0, 1.1));
  // Lets the push run to its end on the test clock, so the checks below see the final state: the
  // new page's view in the container and the list's view out of it.
  settle();
  EXPECT_EQ(nav->containerViewController()->childViewControllers().back(), audio);
  EXPECT_EQ(nav->navigationBar()->items().back(), MZRNavigation::navigationItem(*audio));
  EXPECT_EQ(audio->view()->superview(), nav->containerViewController()->view().get());
  EXPECT_EQ(list->view()->superview(), nullptr);
}

TEST_F(NavigationListTest, GridStyleBackgroundAndWidth) {
  auto list = std::make_shared<MZRNavigationListViewController>(plainItems(2));
  list->setGridLineStyle(2);
  list->setGridLineColor(pal::Color::redColor());
  list->view();  // the stored settings apply when the view loads
  pal::TableView& table = *list->listView();
  EXPECT_EQ(table.gridStyleMask(), pal::TableViewDashedHorizontalGridLineMask);
  EXPECT_EQ(table.gridColor(), pal::Color::redColor());
  struct Case {
    unsigned style;
    unsigned mask;
  };
  // Styles 1 and 3 both give solid lines. Style 7 draws none, like 0, yet gridLineStyle() still
  // returns the 7 that was set, so the stored number is not normalised.
  for (const Case c : {Case{1, pal::TableViewSolidHorizontalGridLineMask},
                       Case{3, pal::TableViewSolidHorizontalGridLineMask}, Case{0, pal::TableViewGridNone},
                       Case{7, pal::TableViewGridNone}}) {
    list->setGridLineStyle(c.style);
    EXPECT_EQ(list->gridLineStyle(), c.style);
    EXPECT_EQ(table.gridStyleMask(), c.mask) << "style " << c.style;
  }

  list->setBackgroundColor(pal::Color::blueColor());
  EXPECT_EQ(list->backgroundColor(), pal::Color::blueColor());
  list->setBackgroundColor(std::nullopt);
  EXPECT_FALSE(list->backgroundColor());
  EXPECT_EQ(list->scrollView()->backgroundColor(), pal::Color::blueColor());  // kept, just not drawn

  // The new width has to pass from the page to the table and on to its first column.
  list->view()->setFrameSize({300, 200});
  EXPECT_EQ(table.frame().size.width, 300);
  EXPECT_EQ(table.tableColumns().front()->width(), 300);
}

// An application item with its own "expanded" state, and a page that sizes rows by it and observes it.
struct FoldingItem : MZRNavigationListItem {
  using MZRNavigationListItem::MZRNavigationListItem;
  bool expanded = false;
  void setExpanded(bool value) {
    // The assignment runs inside changeValueForKey so that observers of "expanded" are told.
    // Writing to the field directly changes the state silently.
    changeValueForKey("expanded", [&] { expanded = value; });
  }
  // Answers for the key that this subclass adds and leaves the others to the base class.
  pal::Value valueForKey(std::string_view key) const override {
    return key == "expanded" ? pal::Value(expanded) : MZRNavigationListItem::valueForKey(key);
  }
};

struct FoldingPage : MZRNavigationListViewController {
  using MZRNavigationListViewController::MZRNavigationListViewController;
  // Kept in the page because the callbacks hold a bare `this`: the tokens go when the page goes.
  std::vector<pal::ObservationToken> tokens;
  // Hands each notice to observeValueForKeyPath, which decides by key and object whether a row is
  // measured again. The change itself is not used, so no options are asked for.
  void observe(const pal::Ref<pal::Object>& object, const std::string& key) {
    tokens.push_back(
        object->addObserver(key, 0, [this](pal::Object& o, const std::string& k, const pal::KeyValueChange&) {
          observeValueForKeyPath(k, o);
        }));
  }
  // Looks at the item's state when the table asks, so a change shows only after a new measurement.
  // Other items fail the cast and take the base height; that optional is dereferenced, so the base
  // must return a value for them.
  std::optional<double> heightOfRow(pal::TableView& table, std::int64_t row) override {
    auto* item = dynamic_cast<const FoldingItem*>(itemAt(row));
    return item && item->expanded ? 80.0 : *MZRNavigationListViewController::heightOfRow(table, row);
  }
};

TEST_F(NavigationListTest, ExpandedChangeOfAListItemReMeasuresItsRowOnly) {
  auto folding = std::make_shared<FoldingItem>("More");
  auto stranger = std::make_shared<FoldingItem>("Not listed");
  auto page = std::make_shared<FoldingPage>(Items{plainItems(1)[0], folding});
  page->view();
  page->observe(folding, "expanded");
  // Observed by the page but not one of its items, so its notice arrives and must find no row.
  page->observe(stranger, "expanded");
  page->observe(folding, "title");

  folding->setExpanded(true);
  EXPECT_EQ(rowHeights(*page->listView()), (std::vector<double>{45, 80}));

  // Another key path, or an object that is not among the items, re-measures nothing.
  folding->expanded = false;
  folding->changeValueForKey("title", [] {});
  stranger->setExpanded(true);
  EXPECT_EQ(rowHeights(*page->listView()), (std::vector<double>{45, 80}));
  // The field is false already, but the notice is sent all the same, and that is what brings the
  // row back to 45.
  folding->setExpanded(false);
  EXPECT_EQ(rowHeights(*page->listView()), (std::vector<double>{45, 45}));
}

// Adds nothing; being a type of its own, it lets a cast tell rows made by the chooser's factory
// from default ones.
struct ChooserRow : MZRNavigationCheckItemRowView {};

struct Chooser : MZRNavigationSelectionListViewController {
  using MZRNavigationSelectionListViewController::MZRNavigationSelectionListViewController;
  // Gives a factory and not a row, so the list can make a new row whenever it needs one.
  RowViewClass rowViewClass() const override {
    return [] { return std::make_shared<ChooserRow>(); };
  }
};

TEST_F(NavigationListTest, SelectionListPostsOncePerChangeAndNotForItsReload) {
  auto chooser = std::make_shared<Chooser>(plainItems(3));
  chooser->setItemHighlightColor(pal::Color::grayColor());
  int posts = 0;
  auto token = pal::NotificationCenter::defaultCenter().addObserver(
      kMZRNavigationSelectionListViewSelectionDidChangeNotification, chooser,
      [&](const pal::Notification& n) {
        EXPECT_EQ(n.object, chooser);
        ++posts;
      });
  chooser->view();
  pal::TableView& table = *chooser->listView();
  // -1 means that no row is selected.
  EXPECT_EQ(chooser->selectedIndex(), -1);

  chooser->viewWillAppear();
  chooser->setSelectedIndex(2);
  EXPECT_EQ(posts, 1);
  EXPECT_EQ(chooser->selectedIndex(), 2);

  // Appearing again: still one report per change; the reload keeps the selection and says nothing.
  chooser->viewWillAppear();
  // If each appearance registered the list once more, the next change would be reported several
  // times. The count going from 1 to 2 below rules that out.
  chooser->viewWillAppear();
  EXPECT_EQ(posts, 1);
  chooser->setSelectedIndex(0);
  EXPECT_EQ(posts, 2);
  chooser->setSelectedIndex(0);  // no change
  // With three rows, index 9 is out of range. It is ignored and does not clear the selection, so
  // row 0 stays selected.
  chooser->setSelectedIndex(9);  // not a row
  EXPECT_EQ(posts, 2);
  EXPECT_EQ(table.selectedRowIndexes(), pal::IndexSet{0});

  // Rows are of the chooser's class, pooled under the check identifier, with the hover colour.
  for (std::int64_t r = 0; r < 3; ++r) {
    auto* row = dynamic_cast<ChooserRow*>(table.rowViewAtRow(r));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->identifier(), "NavigationCheckItemRowView");
    EXPECT_EQ(row->hoverBackgroundColor(), pal::Color::grayColor());
    EXPECT_EQ(row->isSelected(), r == 0);
  }

  // A click on a row selects it and reports once.
  auto window = pal::Window::make({230, 315});
  window->setContentView(chooser->view());
  // Row 1 spans y 45 to 90, so its middle is 67.5. The table counts from the top and the window
  // from the bottom, hence the conversion.
  const pal::Point inRow1 = table.convertPointToView({10, table.rectOfRow(1).midY()}, nullptr);
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseDown, inRow1, 0, 1));
  window->sendEvent(pal::Event::mouseEvent(pal::EventType::LeftMouseUp, inRow1, 0, 1.1));
  EXPECT_EQ(chooser->selectedIndex(), 1);
  // Three reports for three changes: to 2, to 0 and, by the click, to 1.
  EXPECT_EQ(posts, 3);
}

TEST_F(NavigationListTest, SelectionListShownAsRootReportsItsSelection) {
  auto chooser = std::make_shared<MZRNavigationSelectionListViewController>(plainItems(2));
  int posts = 0;
  auto token = pal::NotificationCenter::defaultCenter().addObserver(
      kMZRNavigationSelectionListViewSelectionDidChangeNotification, chooser,
      [&](const pal::Notification&) { ++posts; });
  auto nav = MZRNavigationController::makeWithRootViewController(chooser);
  nav->view();  // the root is shown without animation, and appears
  // Unlike the other selection tests, this one does not call viewWillAppear itself; the navigation
  // controller has to bring the appearance about.
  chooser->setSelectedIndex(1);
  EXPECT_EQ(posts, 1);
}

TEST_F(NavigationListTest, SelectionListDrawsTheCheckOnlyOnTheSelectedRow) {
  auto list = std::make_shared<MZRNavigationSelectionListViewController>(plainItems(2));
  list->view();
  list->viewWillAppear();
  pal::TableView& table = *list->listView();
  // An 8 x 8 image of opaque white; its rows are 8 x 4 = 32 bytes long.
  std::vector<std::uint8_t> px(8 * 8 * 4, 255);
  auto check = pal::Image::makeWithPixels(8, 8, 32, px.data(), px.size());
  for (std::int64_t r = 0; r < 2; ++r) {
    // Both rows get the image, so the selection alone decides which one shows it. The cast to a
    // reference throws if a row is of another class.
    dynamic_cast<MZRNavigationCheckItemRowView&>(*table.rowViewAtRow(r)).setCheckImage(check);
  }
  list->setSelectedIndex(1);
  auto picture = table.cacheDisplayInRect(table.bounds());
  // The image ends 20 from the right edge and is 8 wide, so going 4 further left lands on its
  // middle.
  const int x = static_cast<int>(table.bounds().size.width) - 20 - 4;  // inside the check image
  EXPECT_EQ(picture->pixelAt(x, 22)[3], 0);                            // row 0 (top, flipped table): no check
  EXPECT_EQ(picture->pixelAt(x, 45 + 22)[0], 255);                     // row 1: the white check
  EXPECT_EQ(picture->pixelAt(x, 45 + 22)[3], 255);
}

// Counts what the cell reports to its controller. The test sets no delegate, so a count of 1 shows
// that the controller connects itself to its cell.
struct ExpandListener : MZRNavigationExpandableItemViewController {
  int expands = 0;
  void viewWillExpand(MZRNavigationExpandableItemView&) override { ++expands; }
};

TEST_F(NavigationListTest, ItemViewControllersHandTheirItemToTheCell) {
  auto controller = std::make_shared<MZRNavigationListItemViewController>();
  auto first = std::make_shared<MZRNavigationListItem>("First");
  controller->setItem(first);  // before the view loads: kept for viewDidLoad
  // Storing an item must not load the view.
  EXPECT_FALSE(controller->isViewLoaded());
  // Asking for the cell loads the view, and the kept item reaches the cell on the way.
  EXPECT_EQ(controller->itemView()->item(), first);
  auto second = std::make_shared<MZRNavigationListItem>("Second");
  controller->setItem(second);  // loaded: at once
  EXPECT_EQ(controller->itemView()->item(), second);

  auto expandable = std::make_shared<ExpandListener>();
  expandable->setItem(first);
  // This first use of the cell loads the view too, and the delegate has to be in place by the time
  // expand() runs.
  expandable->expandableItemView()->expand();
  EXPECT_EQ(expandable->expands, 1);
  EXPECT_EQ(expandable->expandableItemView()->item(), first);
}

}  // namespace
