/*
 * Turns a vector of items into table rows and passes button presses on to the navigation
 * controller. loadView builds the table with this controller as data source and delegate;
 * viewDidLoad then applies the stored grid settings and reloads. When the table asks for a row's
 * height or cell, the answer comes from listItems_ by row index. A cell carries its item as object
 * value, which is how clickPushButton finds the page to push without knowing the row.
 */
#include "KVPView/Navigation/MZRNavigationListViewController.h"

#include "KVPView/Navigation/MZRNavigationCascadeItemView.h"
#include "KVPView/Navigation/MZRNavigationController.h"
#include "KVPView/Navigation/MZRNavigationExpandableItemView.h"
#include "KVPView/Navigation/MZRNavigationListItemRowView.h"
#include "KVPView/Navigation/ViewControllerMZRNavigation.h"
#include "pal/ui/ViewNotifications.h"

namespace {

// Starting sizes only: frameDidChange later fits the table and its column to the view's width.
constexpr double kPageWidth = 230;
constexpr double kPageHeight = 315;

// The cells' layout: title on the left; cascade cells add the value and the push button on the right.
pal::Ref<pal::View> makeListItemView() {
  auto cell = std::make_shared<MZRNavigationListItemView>(pal::Rect(0, 0, kPageWidth, 45));
  auto title = std::make_shared<pal::TextField>(pal::Rect(20, 12, 120, 20));
  title->setTextColor(pal::Color::deviceWhite(0.6));
  cell->addSubview(title);
  cell->setTextField(title);
  return cell;
}

pal::Ref<pal::View> makeCascadeItemView() {
  auto cell = std::make_shared<MZRNavigationCascadeItemView>(pal::Rect(0, 0, kPageWidth, 45));
  auto title = std::make_shared<pal::TextField>(pal::Rect(20, 12, 110, 20));
  title->setTextColor(pal::Color::deviceWhite(0.6));
  auto tips = std::make_shared<pal::TextField>(pal::Rect(130, 12, 56, 20));
  tips->setTextColor(pal::Color::deviceWhite(234.0 / 255.0));
  tips->setAlignment(pal::TextAlignment::Right);
  // At a width of 230 the button spans x 196 to 210, leaving 20 at the right like the title's left
  // inset; the value field ends at 186, 10 before the button.
  auto button = std::make_shared<pal::Button>(pal::Rect(kPageWidth - 34, 15, 14, 14));
  button->setBordered(false);
  for (const pal::Ref<pal::View>& v : std::vector<pal::Ref<pal::View>>{title, tips, button}) {
    cell->addSubview(v);
  }
  // A flexible left margin keeps both at the right edge when the cell widens: at 300 wide the
  // button moves from 196 to 266.
  tips->setAutoresizingMask(pal::ViewMinXMargin);
  button->setAutoresizingMask(pal::ViewMinXMargin);
  cell->setTextField(title);
  cell->setTipsField(tips);
  cell->setCascadeButton(button);
  return cell;
}

}  // namespace

// A prepared cell belongs to its item and shows that item as its object value: the two hold each other.
// The page that paired them lets go of the pairing when it goes away, so neither outlives the other.
MZRNavigationListViewController::~MZRNavigationListViewController() {
  for (const auto& item : listItems_) {
    const auto& cell = item ? item->itemView() : nullptr;
    // Clears the cell only while it still shows this item, so a cell since bound to another item
    // keeps that one.
    if (cell && cell->objectValue() == item) {
      cell->setObjectValue(nullptr);
    }
    // MZRNavigationListItemView ignores a null object value, so its own reference to the item
    // needs this separate clearing.
    if (auto* listCell = dynamic_cast<MZRNavigationListItemView*>(cell.get());
        listCell && listCell->item() == item) {
      listCell->setItem(nullptr);
    }
  }
}

MZRNavigationListViewController::MZRNavigationListViewController(
    std::vector<pal::Ref<MZRNavigationListItem>> listItems)
    : listItems_(std::move(listItems)) {}

void MZRNavigationListViewController::loadView() {
  auto scroll = std::make_shared<pal::ScrollView>(pal::Rect(0, 0, kPageWidth, kPageHeight));
  scroll->setHasVerticalScroller(true);
  auto table = std::make_shared<pal::TableView>(pal::Rect(0, 0, kPageWidth, 0));
  table->addTableColumn(std::make_shared<pal::TableColumn>("MZRNavigationListColumn", kPageWidth));
  table->registerViewMaker(kListItemViewIdentifier, makeListItemView);
  table->registerViewMaker(kCascadeItemViewIdentifier, makeCascadeItemView);
  table->setAutoresizingMask(pal::ViewWidthSizable);
  // shared_from_this needs a controller already owned by a shared pointer, so the view must not be
  // loaded from a constructor. The table gets weak references, as the controller owns the view and
  // strong ones would close a cycle.
  auto self = std::static_pointer_cast<MZRNavigationListViewController>(shared_from_this());
  table->setDataSource(pal::Weak<pal::TableViewDataSource>(self));
  table->setDelegate(pal::Weak<pal::TableViewDelegate>(self));
  scroll->setDocumentView(table);
  listView_ = table;
  setView(scroll);
}

pal::ScrollView* MZRNavigationListViewController::scrollView() {
  return dynamic_cast<pal::ScrollView*>(view().get());
}

void MZRNavigationListViewController::viewDidLoad() {
  pal::ViewController::viewDidLoad();
  // A strong reference in the callback could keep the controller alive through the observation it
  // holds itself in frameToken_.
  pal::Weak<MZRNavigationListViewController> weakSelf =
      std::static_pointer_cast<MZRNavigationListViewController>(shared_from_this());
  frameToken_ = pal::NotificationCenter::defaultCenter().addObserver(
      pal::kViewFrameDidChangeNotification, view(), [weakSelf](const pal::Notification&) {
        if (auto self = weakSelf.lock()) {
          self->frameDidChange();
        }
      });
  // The setters run again with their own stored values: calls made before loading found no table
  // and could only store them.
  setGridLineStyle(gridLineStyle_);
  setGridLineColor(gridLineColor_);
  if (pal::TableView* table = listView()) {
    table->reloadData();
  }
}

void MZRNavigationListViewController::setGridLineStyle(unsigned style) {
  gridLineStyle_ = style;
  pal::TableView* table = listView();
  if (!table) {
    return;
  }
  switch (style) {
    case 0:
      table->setGridStyleMask(pal::TableViewGridNone);
      break;
    case 1:
      table->setGridStyleMask(pal::TableViewSolidHorizontalGridLineMask);
      break;
    case 2:
      table->setGridStyleMask(pal::TableViewDashedHorizontalGridLineMask);
      break;
    // After style 1, a style of 7 makes gridLineStyle() return 7 while the table keeps its solid
    // lines.
    default:
      break;
  }
}

void MZRNavigationListViewController::setGridLineColor(std::optional<pal::Color> color) {
  gridLineColor_ = color;
  if (pal::TableView* table = listView(); table && color) {
    table->setGridColor(*color);
  }
}

void MZRNavigationListViewController::setBackgroundColor(std::optional<pal::Color> color) {
  // The colour lives in the scroll view alone, and scrollView() goes through view(), so setting it
  // on an unloaded page loads the page.
  pal::ScrollView* scroll = scrollView();
  if (!scroll) {
    return;
  }
  if (color) {
    scroll->setBackgroundColor(*color);
  }
  scroll->setDrawsBackground(color.has_value());
}

std::optional<pal::Color> MZRNavigationListViewController::backgroundColor() {
  pal::ScrollView* scroll = scrollView();
  if (!scroll || !scroll->drawsBackground()) {
    return std::nullopt;
  }
  return scroll->backgroundColor();
}

void MZRNavigationListViewController::clickPushButton(pal::Control& sender) {
  // The button must sit directly in the cell, as makeCascadeItemView places it; inside another
  // view it finds no cell and the press does nothing.
  auto* cell = dynamic_cast<MZRNavigationListItemView*>(sender.superview());
  if (!cell) {
    return;
  }
  auto item = std::dynamic_pointer_cast<MZRNavigationListItem>(cell->objectValue());
  MZRNavigationController* navigation = MZRNavigation::navigationController(*this);
  if (item && item->contentViewController() && navigation) {
    navigation->pushViewController(item->contentViewController(), true);
  }
}

void MZRNavigationListViewController::observeValueForKeyPath(const std::string& keyPath,
                                                             const pal::Object& object) {
  if (keyPath != "expanded") {
    return;
  }
  for (std::size_t i = 0; i < listItems_.size(); ++i) {
    // Compares addresses, not contents, so the object passed must be the very item in the list;
    // the search ends at the first match.
    if (listItems_[i].get() == &object) {
      if (pal::TableView* table = listView()) {
        table->noteHeightOfRowsWithIndexesChanged(pal::IndexSet(i));
      }
      return;
    }
  }
}

void MZRNavigationListViewController::frameDidChange() {
  pal::TableView* table = listView();
  if (!table) {
    return;
  }
  const double width = view()->frame().size.width;
  table->setFrameSize(pal::Size{width, table->frame().size.height});
  if (!table->tableColumns().empty()) {
    table->tableColumns().front()->setWidth(width);
  }
}

// The pointer is borrowed from listItems_, so use it before the list changes. With 3 items, rows 0
// to 2 are looked up, while -1 and 3 give nullptr, as does an empty entry.
const MZRNavigationListItem* MZRNavigationListViewController::itemAt(std::int64_t row) const {
  return row >= 0 && static_cast<std::size_t>(row) < listItems_.size()
             ? listItems_[static_cast<std::size_t>(row)].get()
             : nullptr;
}

std::int64_t MZRNavigationListViewController::numberOfRowsInTableView(pal::TableView& /*tableView*/) {
  return static_cast<std::int64_t>(listItems_.size());
}

pal::Ref<pal::TableRowView> MZRNavigationListViewController::rowViewForRow(pal::TableView& tableView,
                                                                           std::int64_t /*row*/) {
  auto rowView = std::dynamic_pointer_cast<pal::TableRowView>(
      tableView.makeViewWithIdentifier(kListItemRowViewIdentifier));
  // loadView registers no maker for this identifier, so without a reusable row one is made here
  // and tagged for reuse. The highlight colour is applied only now; a later setItemHighlightColor
  // does not reach rows already made.
  if (!rowView) {
    auto made = std::make_shared<MZRNavigationListItemRowView>();
    made->setHoverBackgroundColor(itemHighlightColor_);
    made->setIdentifier(kListItemRowViewIdentifier);
    rowView = made;
  }
  return rowView;
}

pal::Ref<pal::View> MZRNavigationListViewController::viewForTableColumn(pal::TableView& tableView,
                                                                        pal::TableColumn* /*column*/,
                                                                        std::int64_t row) {
  const MZRNavigationListItem* item = itemAt(row);
  if (!item) {
    return nullptr;
  }
  // A prepared cell wins over a table-made one, so state such as being expanded stays with the
  // item.
  pal::Ref<pal::View> cell = item->itemView();
  if (!cell) {
    cell = tableView.makeViewWithIdentifier(cellViewIdentifierForNavigationListItem(*item));
  }
  if (auto tableCell = std::dynamic_pointer_cast<pal::TableCellView>(cell)) {
    // Passes the owning reference from listItems_, since itemAt gives only a const pointer. In a
    // list cell this leads to setItem, which refills a reused cell.
    tableCell->setObjectValue(listItems_[static_cast<std::size_t>(row)]);
  }
  if (auto* cascade = dynamic_cast<MZRNavigationCascadeItemView*>(cell.get())) {
    if (pal::Button* button = cascade->cascadeButton()) {
      // Set here because the makers are free functions and know no controller.
      button->setTarget(shared_from_this());
      button->setAction(kPushAction);
    }
  }
  return cell;
}

std::optional<double> MZRNavigationListViewController::heightOfRow(pal::TableView& /*tableView*/,
                                                                   std::int64_t row) {
  const MZRNavigationListItem* item = itemAt(row);
  if (!item) {
    return static_cast<double>(itemHeight_);
  }
  // Only a prepared expandable cell has its own height; the cast of a missing cell gives nullptr
  // and falls through to itemHeight_, 45 unless changed.
  if (auto* expandable = dynamic_cast<MZRNavigationExpandableItemView*>(item->itemView().get())) {
    return static_cast<double>(expandable->isExpanded() ? expandable->expandedHeight()
                                                        : expandable->collapsedHeight());
  }
  return static_cast<double>(itemHeight_);
}

std::string MZRNavigationListViewController::cellViewIdentifierForNavigationListItem(
    const MZRNavigationListItem& item) {
  // Tests what clickPushButton also requires, so a table-made row gets a push button only if it
  // has a page to open.
  return item.contentViewController() ? kCascadeItemViewIdentifier : kListItemViewIdentifier;
}

bool MZRNavigationListViewController::performAction(std::string_view action, pal::Control& sender) {
  if (action == kPushAction) {
    clickPushButton(sender);
    return true;
  }
  return false;
}
