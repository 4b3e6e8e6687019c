#pragma once
// MZRNavigationSelectionListViewController: a navigation list with one selected row, marked by a check
// row view, that posts kMZRNavigationSelectionListViewSelectionDidChangeNotification (object: the
// controller) once per change of the table's selection. Main thread only.

#include <functional>

#include "KVPView/Navigation/MZRNavigationListViewController.h"

inline constexpr const char* kMZRNavigationSelectionListViewSelectionDidChangeNotification =
    "MZRNavigationSelectionListViewSelectionDidChangeNotification";

class MZRNavigationSelectionListViewController : public MZRNavigationListViewController {
 public:
  static constexpr const char* kCheckItemRowViewIdentifier = "NavigationCheckItemRowView";
  using RowViewClass = std::function<pal::Ref<pal::TableRowView>()>;

  using MZRNavigationListViewController::MZRNavigationListViewController;

  // Reloads the table; the reload's own selection changes are not reported, later ones are, once each.
  void viewWillAppear() override;
  // A pooled check row, else one from makeRowView, with the hover colour and the identifier.
  pal::Ref<pal::TableRowView> rowViewForRow(pal::TableView& tableView, std::int64_t row) override;
  virtual void tableViewSelectionDidChange(const pal::Notification& notification);
  // Selects exactly that row; an index outside the rows is ignored.
  void setSelectedIndex(std::int64_t index);
  // The selected row, or -1.
  std::int64_t selectedIndex() const;

  // What makeRowView makes: MZRNavigationCheckItemRowView here; subclasses name their own row class.
  virtual RowViewClass rowViewClass() const;
  pal::Ref<pal::TableRowView> makeRowView() const;

  std::string className() const override { return "MZRNavigationSelectionListViewController"; }

 private:
  pal::ObservationToken selectionToken_;
};
