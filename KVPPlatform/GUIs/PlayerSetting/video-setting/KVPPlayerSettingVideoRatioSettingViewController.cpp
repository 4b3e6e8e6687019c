/*
 * Fills the chooser's rows once from the data source's names, if one is set by then.
 */
#include "KVPPlatform/GUIs/PlayerSetting/video-setting/KVPPlayerSettingVideoRatioSettingViewController.h"

void KVPPlayerSettingVideoRatioSettingViewController::awakeFromNib() {
  KVPPlayerSettingSelectionListViewController::awakeFromNib();
  if (auto source = dataSource()) {
    setupRowsWithNames(namesFromDataSource(*source));
  }
}
