/*
 * Fills a single-choice list with rows and keeps its selection in step with the panel's data
 * source in both directions. Appearing copies the source's current index into the list, and a
 * change notification sends the list's index back when the two differ. The index is not stored
 * here: it is asked of the source each time, through methods that subclasses supply.
 */
#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingSelectionListViewController.h"

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingLayouts.h"
#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingSelectionRowView.h"

void KVPPlayerSettingSelectionListViewController::loadView() {
  MZRNavigationSelectionListViewController::loadView();
  awakeFromNib();
}

void KVPPlayerSettingSelectionListViewController::awakeFromNib() {
  // shared_from_this needs a controller already owned by a shared pointer, so this cannot run from
  // the constructor. The callback captures it weakly so that the registration does not keep the
  // list alive.
  pal::Weak<KVPPlayerSettingSelectionListViewController> weakSelf =
      std::static_pointer_cast<KVPPlayerSettingSelectionListViewController>(shared_from_this());
  selectionObservation_ = pal::NotificationCenter::defaultCenter().addObserver(
      kMZRNavigationSelectionListViewSelectionDidChangeNotification, nullptr,
      [weakSelf](const pal::Notification& notification) {
        if (auto self = weakSelf.lock()) {
          self->selectionDidChange(notification);
        }
      });
}

void KVPPlayerSettingSelectionListViewController::viewDidLoad() {
  MZRNavigationSelectionListViewController::viewDidLoad();
  setBackgroundColor(KVPPlayerSettingLayouts::pageBackgroundColor());
}

void KVPPlayerSettingSelectionListViewController::viewWillAppear() {
  MZRNavigationSelectionListViewController::viewWillAppear();
  if (auto source = dataSource()) {
    setSelectedIndex(currentIndexFromDataSource(*source));
  }
}

void KVPPlayerSettingSelectionListViewController::selectionDidChange(const pal::Notification& notification) {
  // The observer is registered without a sender, so the notification's object is compared here to
  // leave out other lists.
  if (notification.object.get() != this) {
    return;
  }
  auto source = dataSource();
  if (!source) {
    return;
  }
  const std::int64_t selected = selectedIndex();
  // With the source at 2, a pick of row 3 is sent, while a notification that still finds 2
  // selected sends nothing.
  if (selected != currentIndexFromDataSource(*source)) {
    sendIndexToDataSource(*source, selected);
  }
}

MZRNavigationSelectionListViewController::RowViewClass
KVPPlayerSettingSelectionListViewController::rowViewClass() const {
  return [] { return std::make_shared<KVPPlayerSettingSelectionRowView>(); };
}

// The last set of rows needs the same release as replaced ones, or each row and its cell would
// keep the other alive.
KVPPlayerSettingSelectionListViewController::~KVPPlayerSettingSelectionListViewController() {
  releaseRows();
}

void KVPPlayerSettingSelectionListViewController::releaseRows() {
  for (const auto& item : listItems()) {
    if (item) {
      item->setItemView(nullptr);
    }
  }
}

void KVPPlayerSettingSelectionListViewController::setupRowsWithNames(const std::vector<std::string>& names) {
  // This must precede setListItems, because releaseRows reaches the old rows through the list's
  // current items.
  releaseRows();
  std::vector<pal::Ref<MZRNavigationListItem>> rows;
  rows.reserve(names.size());
  for (const std::string& name : names) {
    auto item = std::make_shared<MZRNavigationListItem>(name);
    auto cell = KVPPlayerSettingLayouts::makeListItemCell();
    cell->setItem(item);
    item->setItemView(cell->itemView());
    rows.push_back(std::move(item));
  }
  setListItems(std::move(rows));
  setItemHighlightColor(KVPPlayerSettingLayouts::itemHighlightColor());
}
