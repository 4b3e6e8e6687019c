#pragma once
// KVPPlayerSettingAudioSettingViewController: the effects panel's audio page: one "audio track" row that
// shows the current track and opens the audio-track chooser. Whether the row opens is decided when the
// page first loads: without tracks then, it never opens in this panel. Main thread only.

#include <mutex>

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingDataSourceHolder.h"
#include "KVPView/Navigation/MZRNavigationListItemViewController.h"
#include "KVPView/Navigation/MZRNavigationListViewController.h"

class KVPPlayerSettingAudioSettingViewController : public MZRNavigationListViewController,
                                                   public KVPPlayerSettingDataSourceHolder {
 public:
  KVPPlayerSettingAudioSettingViewController()
      : MZRNavigationListViewController(std::vector<pal::Ref<MZRNavigationListItem>>{}) {}

  // The base's table, then awakeFromNib.
  void loadView() override;
  // Builds the row, its cascade cell and, when there are tracks, its chooser.
  void awakeFromNib();
  void viewDidLoad() override;
  // The row's value text becomes the current track's name.
  void viewWillAppear() override;

  const pal::Ref<MZRNavigationListItem>& audioTrackItem() const { return audioTrackItem_; }
  const pal::Ref<MZRNavigationListItemViewController>& audioSettingCellViewController() const {
    return audioSettingCellViewController_;
  }

  std::string className() const override { return "KVPPlayerSettingAudioSettingViewController"; }

 private:
  pal::Ref<MZRNavigationListItem> audioTrackItem_;
  pal::Ref<MZRNavigationListItemViewController> audioSettingCellViewController_;
};
