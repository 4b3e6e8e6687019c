#pragma once
// MZRNavigationListViewController: a page of a navigation controller showing list items in a one-column
// table inside a scroll view: plain rows, cascade rows whose button pushes the item's page, and prepared
// cells (such as expandable ones) whose row height follows their state. Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "KVPView/Navigation/MZRNavigationListItem.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Control.h"
#include "pal/ui/ScrollView.h"
#include "pal/ui/TableView.h"
#include "pal/ui/ViewController.h"

class MZRNavigationListViewController : public pal::ViewController,
                                        public pal::TableViewDataSource,
                                        public pal::TableViewDelegate,
                                        public pal::ActionTarget {
 public:
  static constexpr const char* kListItemViewIdentifier = "NavigationListItemView";
  static constexpr const char* kCascadeItemViewIdentifier = "NavigationCascadeItemView";
  static constexpr const char* kListItemRowViewIdentifier = "MZRNavigationListItemRowView";
  static constexpr const char* kPushAction = "clickPushButton:";

  explicit MZRNavigationListViewController(std::vector<pal::Ref<MZRNavigationListItem>> listItems = {});
  ~MZRNavigationListViewController() override;

  // The page's layout: a scroll view holding a one-column table whose data source and delegate this
  // controller is, with cell makers for the two identifiers above.
  void loadView() override;
  // Follows the view's frame changes and applies the stored grid style and colour.
  void viewDidLoad() override;

  unsigned gridLineStyle() const { return gridLineStyle_; }
  // 0 no lines, 1 solid horizontal, 2 dashed horizontal; other values are only stored.
  virtual void setGridLineStyle(unsigned style);
  const std::optional<pal::Color>& gridLineColor() const { return gridLineColor_; }
  virtual void setGridLineColor(std::optional<pal::Color> color);
  // The scroll view's background while it draws one; no value turns the drawing off.
  virtual void setBackgroundColor(std::optional<pal::Color> color);
  virtual std::optional<pal::Color> backgroundColor();
  const std::optional<pal::Color>& itemHighlightColor() const { return itemHighlightColor_; }
  void setItemHighlightColor(std::optional<pal::Color> color) { itemHighlightColor_ = color; }
  std::int64_t itemHeight() const { return itemHeight_; }
  void setItemHeight(std::int64_t height) { itemHeight_ = height; }
  const std::vector<pal::Ref<MZRNavigationListItem>>& listItems() const { return listItems_; }
  // Only stores them; callers reload the table.
  void setListItems(std::vector<pal::Ref<MZRNavigationListItem>> items) { listItems_ = std::move(items); }
  pal::TableView* listView() const { return listView_.lock().get(); }
  pal::ScrollView* scrollView();

  // The cascade button's action: pushes the item's page, animated, on the navigation controller.
  virtual void clickPushButton(pal::Control& sender);
  // For "expanded" of one of the list items, re-measures that item's row; anything else is ignored.
  // Subclasses register the observations that call it.
  virtual void observeValueForKeyPath(const std::string& keyPath, const pal::Object& object);
  // Keeps the table and its column as wide as the view.
  virtual void frameDidChange();

  std::int64_t numberOfRowsInTableView(pal::TableView& tableView) override;
  pal::Ref<pal::TableRowView> rowViewForRow(pal::TableView& tableView, std::int64_t row) override;
  pal::Ref<pal::View> viewForTableColumn(pal::TableView& tableView,
                                         pal::TableColumn* column,
                                         std::int64_t row) override;
  std::optional<double> heightOfRow(pal::TableView& tableView, std::int64_t row) override;
  virtual std::string cellViewIdentifierForNavigationListItem(const MZRNavigationListItem& item);

  bool performAction(std::string_view action, pal::Control& sender) override;

  std::string className() const override { return "MZRNavigationListViewController"; }

 protected:
  const MZRNavigationListItem* itemAt(std::int64_t row) const;

 private:
  unsigned gridLineStyle_ = 0;
  std::optional<pal::Color> gridLineColor_;
  std::optional<pal::Color> itemHighlightColor_;
  std::int64_t itemHeight_ = 45;
  std::vector<pal::Ref<MZRNavigationListItem>> listItems_;
  pal::Weak<pal::TableView> listView_;
  pal::ObservationToken frameToken_;
};
