#pragma once
// KVPPlayerSettingVideoSettingViewController: the effects panel's scene page, one list of five rows: play
// rate, rotation and flips, content gravity (a chooser page), colour (a sub-page) and quality enhance.
// It names, for each expanding cell, the sibling cells that collapse when it expands. Main thread only.

#include <mutex>

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingDataSourceHolder.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingAutoEnhanceSettingCellViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingPlayRateSettingCellViewController.h"
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingPlayRotateSettingCellViewController.h"
#include "KVPView/Navigation/MZRNavigationExpandableItemViewOwner.h"
#include "KVPView/Navigation/MZRNavigationListViewController.h"

class KVPPlayerSettingVideoSettingViewController : public pal::ViewController,
                                                   public MZRNavigationExpandableItemViewOwner,
                                                   public KVPPlayerSettingDataSourceHolder {
 public:
  static constexpr const char* kLayoutName = "KVPPlayerSettingVideoSettingViewController";

  // The page view (230 x 315), then awakeFromNib.
  void loadView() override;
  // Builds the five rows, their cells and sub-pages, and the list that shows them.
  void awakeFromNib();
  // Background "#1F2326" and the list filling the page.
  void viewDidLoad() override;
  // The gravity row's value text is read again; the cells read their values again.
  void viewWillAppear() override;

  std::vector<pal::Ref<MZRNavigationExpandableItemView>> brotherExpandableItemViewsForItemView(
      MZRNavigationExpandableItemView& view) override;

  const pal::Ref<MZRNavigationListViewController>& listViewController() const { return listViewController_; }
  const pal::Ref<KVPPlayerSettingPlayRateSettingCellViewController>& playRateSettingCellViewController()
      const {
    return playRateSettingCellViewController_;
  }
  const pal::Ref<KVPPlayerSettingPlayRotateSettingCellViewController>& rotateSettingCellViewController()
      const {
    return rotateSettingCellViewController_;
  }
  const pal::Ref<MZRNavigationListItemViewController>& ratioSettingCellViewController() const {
    return ratioSettingCellViewController_;
  }
  const pal::Ref<MZRNavigationListItemViewController>& colourSettingCellViewController() const {
    return colourSettingCellViewController_;
  }
  const pal::Ref<KVPPlayerSettingAutoEnhanceSettingCellViewController>& autoEnhanceCellViewController()
      const {
    return autoEnhanceCellViewController_;
  }
  const pal::Ref<MZRNavigationListItem>& ratioItem() const { return ratioItem_; }

  std::string className() const override { return "KVPPlayerSettingVideoSettingViewController"; }

 private:
  pal::Ref<MZRNavigationListViewController> listViewController_;
  pal::Ref<KVPPlayerSettingPlayRateSettingCellViewController> playRateSettingCellViewController_;
  pal::Ref<KVPPlayerSettingPlayRotateSettingCellViewController> rotateSettingCellViewController_;
  pal::Ref<MZRNavigationListItemViewController> ratioSettingCellViewController_;
  pal::Ref<MZRNavigationListItemViewController> colourSettingCellViewController_;
  pal::Ref<KVPPlayerSettingAutoEnhanceSettingCellViewController> autoEnhanceCellViewController_;
  pal::Ref<MZRNavigationListItem> ratioItem_;
};
