#pragma once
// KVPPlayerSettingRootViewController: the effects panel's root list of three rows (scene, audio,
// subtitle). A row click puts a navigation stack showing the row's page into the panel window; going back
// from that first page brings the root list back at its first size. Main thread only.

#include <mutex>
#include <vector>

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingDataSourceHolder.h"
#include "KVPPlatform/GUIs/PlayerSetting/root/KVPCascadeItem.h"
#include "KVPView/MatrixView/MZRMatrixView.h"
#include "KVPView/Navigation/MZRNavigationBarDelegate.h"
#include "KVPView/Navigation/MZRNavigationController.h"
#include "pal/ui/Control.h"
#include "pal/ui/ViewController.h"

class KVPCascadeItemView;

class KVPPlayerSettingRootViewController : public pal::ViewController,
                                           public MZRMatrixViewDelegate,
                                           public MZRMatrixViewDataSource,
                                           public MZRNavigationBarDelegate,
                                           public pal::ActionTarget,
                                           public KVPPlayerSettingDataSourceHolder {
 public:
  static constexpr const char* kLayoutName = "KVPPlayerSettingRootViewController";
  static constexpr const char* kListItemViewIdentifier = "listItemView";
  static constexpr const char* kClickAction = "clickCascadeItem:";
  // The size of a navigation stack opened by a row.
  static constexpr pal::Size kNavigationViewSize{230, 355};

  static pal::Ref<KVPPlayerSettingRootViewController> initWithDataSource(
      pal::Ref<KVPPlayerSettingDataSource> dataSource);

  // The root view (a hover-tracking container) holding the matrix view; then awakeFromNib.
  void loadView() override;
  // Builds the three rows and their pages and sets the matrix view's layout.
  void awakeFromNib();
  // Remembers the view's size as rootViewSize.
  void viewDidLoad() override;

  MZRMatrixView* listView() const { return listView_.lock().get(); }
  const std::vector<pal::Ref<KVPCascadeItem>>& listItems() const { return listItems_; }
  const pal::Ref<MZRNavigationController>& currentNavigationController() const {
    return currentNavigationController_;
  }
  pal::Size rootViewSize() const { return rootViewSize_; }

  // Opens the sender's page in a new navigation stack.
  void clickCascadeItem(KVPCascadeItemView& sender);

  std::size_t numberOfItemsInMatrixView(MZRMatrixView& matrixView) override;
  pal::Ref<pal::View> viewAtIndex(MZRMatrixView& matrixView, std::size_t index) override;
  bool respondsTo(MZRMatrixViewDataSource::Operation) const override { return false; }
  bool respondsTo(MZRMatrixViewDelegate::Operation) const override { return false; }
  // Refuses the pop back to the placeholder and brings the root list back instead, later on the main queue.
  bool shouldPopItem(MZRNavigationBar& bar, MZRNavigationItem& item) override;

  bool performAction(std::string_view action, pal::Control& sender) override;

  std::string className() const override { return "KVPPlayerSettingRootViewController"; }

 private:
  pal::Weak<MZRMatrixView> listView_;
  std::vector<pal::Ref<KVPCascadeItem>> listItems_;
  pal::Ref<MZRNavigationController> currentNavigationController_;
  pal::Size rootViewSize_;
};
