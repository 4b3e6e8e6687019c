#pragma once
// KVPPlayerSettingSelectionListViewController: what the effects panel's single-choice lists share (content
// gravity, audio track, subtitle). Its rows are display names read from the panel's data source; on
// appearing it selects the data source's current index, and a selection the user changes is sent back to
// the data source (an unchanged index sends nothing). Subclasses say which names, index and setter.
// Main thread only.

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingDataSourceHolder.h"
#include "KVPView/Navigation/MZRNavigationSelectionListViewController.h"

class KVPPlayerSettingSelectionListViewController : public MZRNavigationSelectionListViewController,
                                                    public KVPPlayerSettingDataSourceHolder {
 public:
  KVPPlayerSettingSelectionListViewController()
      : MZRNavigationSelectionListViewController(std::vector<pal::Ref<MZRNavigationListItem>>{}) {}
  ~KVPPlayerSettingSelectionListViewController() override;

  // Builds the table (the base's layout) and then, as the layout resource's awakening, calls awakeFromNib.
  void loadView() override;
  // Starts observing the selection; subclasses that build their rows once build them here too.
  virtual void awakeFromNib();
  // The base's, then the list background "#1F2326".
  void viewDidLoad() override;
  // The base's, then the data source's current index is selected.
  void viewWillAppear() override;
  // Only for this list's own notifications: a selected index other than the data source's is sent to it.
  virtual void selectionDidChange(const pal::Notification& notification);

  RowViewClass rowViewClass() const override;

  // Makes one row per name, each with its own title cell, as the list's items. The rows it replaces are
  // let go of: a row and its cell refer to each other, so the row drops its cell first.
  void setupRowsWithNames(const std::vector<std::string>& names);

  std::string className() const override { return "KVPPlayerSettingSelectionListViewController"; }

 protected:
  virtual std::vector<std::string> namesFromDataSource(KVPPlayerSettingDataSource& dataSource) const = 0;
  virtual std::int64_t currentIndexFromDataSource(KVPPlayerSettingDataSource& dataSource) const = 0;
  virtual void sendIndexToDataSource(KVPPlayerSettingDataSource& dataSource, std::int64_t index) = 0;

 private:
  void releaseRows();

  pal::ObservationToken selectionObservation_;
};
