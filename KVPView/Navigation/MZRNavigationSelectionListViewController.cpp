/*
 * Adds selection to the list page. A change in the table's selection reaches the observer set in
 * viewWillAppear, passes through tableViewSelectionDidChange, which a subclass can override, and
 * goes out as the controller's own notification. The selection itself lives in the table, so
 * setSelectedIndex does nothing before the view is loaded and selectedIndex gives -1.
 */
#include "KVPView/Navigation/MZRNavigationSelectionListViewController.h"

#include "KVPView/Navigation/MZRNavigationCheckItemRowView.h"

void MZRNavigationSelectionListViewController::viewWillAppear() {
  // Must come before reloadData, or the observer of an earlier appearance would still report the
  // reload.
  selectionToken_.reset();
  pal::TableView* table = listView();
  if (!table) {
    return;
  }
  table->reloadData();
  pal::Weak<MZRNavigationSelectionListViewController> weakSelf =
      std::static_pointer_cast<MZRNavigationSelectionListViewController>(shared_from_this());
  selectionToken_ = pal::NotificationCenter::defaultCenter().addObserver(
      pal::kTableViewSelectionDidChangeNotification, table->shared_from_this(),
      [weakSelf](const pal::Notification& notification) {
        if (auto self = weakSelf.lock()) {
          self->tableViewSelectionDidChange(notification);
        }
      });
}

pal::Ref<pal::TableRowView> MZRNavigationSelectionListViewController::rowViewForRow(pal::TableView& tableView,
                                                                                    std::int64_t /*row*/) {
  auto rowView = std::dynamic_pointer_cast<pal::TableRowView>(
      tableView.makeViewWithIdentifier(kCheckItemRowViewIdentifier));
  if (!rowView) {
    rowView = makeRowView();
    if (!rowView) {
      return nullptr;
    }
    // A subclass's row class need not be a hover row; it then gets the identifier but no highlight
    // colour.
    if (auto* hover = dynamic_cast<MZRNavigationListItemRowView*>(rowView.get())) {
      hover->setHoverBackgroundColor(itemHighlightColor());
    }
    rowView->setIdentifier(kCheckItemRowViewIdentifier);
  }
  return rowView;
}

void MZRNavigationSelectionListViewController::tableViewSelectionDidChange(
    const pal::Notification& /*notification*/) {
  pal::NotificationCenter::defaultCenter().post(kMZRNavigationSelectionListViewSelectionDidChangeNotification,
                                                shared_from_this());
}

void MZRNavigationSelectionListViewController::setSelectedIndex(std::int64_t index) {
  pal::TableView* table = listView();
  // Checks the table's own row count, as listItems_ may have changed without a reload. With 3
  // rows, 0 to 2 pass and 3 is ignored.
  if (!table || index < 0 || index >= table->numberOfRows()) {
    return;
  }
  table->selectRowIndexes(pal::IndexSet(static_cast<std::size_t>(index)), false);
}

std::int64_t MZRNavigationSelectionListViewController::selectedIndex() const {
  pal::TableView* table = listView();
  return table ? table->selectedRow() : -1;
}

MZRNavigationSelectionListViewController::RowViewClass
MZRNavigationSelectionListViewController::rowViewClass() const {
  return [] { return std::make_shared<MZRNavigationCheckItemRowView>(); };
}

pal::Ref<pal::TableRowView> MZRNavigationSelectionListViewController::makeRowView() const {
  // An empty function yields nullptr, which rowViewForRow passes on to the table.
  const RowViewClass rowClass = rowViewClass();
  return rowClass ? rowClass() : nullptr;
}
