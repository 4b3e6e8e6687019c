#pragma once
// KVPPlayerSettingSubtitleSettingViewController: the effects panel's subtitle page: one "select subtitle"
// row, an expanding selector cell that opens the subtitle chooser and adds subtitle files. Main thread only.

#include <mutex>

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingDataSourceHolder.h"
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSelectorCellViewController.h"
#include "KVPView/Navigation/MZRNavigationListViewController.h"

class KVPPlayerSettingSubtitleSettingViewController : public MZRNavigationListViewController,
                                                      public KVPPlayerSettingDataSourceHolder {
 public:
  KVPPlayerSettingSubtitleSettingViewController()
      : MZRNavigationListViewController(std::vector<pal::Ref<MZRNavigationListItem>>{}) {}

  // The base's table, then awakeFromNib.
  void loadView() override;
  // Builds the row, its selector cell and the chooser (always, with or without subtitles).
  void awakeFromNib();
  void viewDidLoad() override;
  // The row's value text becomes the current subtitle's name and the selector cell reads the subtitles
  // again.
  void viewWillAppear() override;

  const pal::Ref<MZRNavigationListItem>& subtitleItem() const { return subtitleItem_; }
  const pal::Ref<KVPPlayerSettingSubtitleSelectorCellViewController>& subtitleSelectorCellViewController()
      const {
    return subtitleSelectorCellViewController_;
  }

  std::string className() const override { return "KVPPlayerSettingSubtitleSettingViewController"; }

 private:
  pal::Ref<MZRNavigationListItem> subtitleItem_;
  pal::Ref<KVPPlayerSettingSubtitleSelectorCellViewController> subtitleSelectorCellViewController_;
};
