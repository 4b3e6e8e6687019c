/*
 * Fills the chooser's rows from the data source's track names; without a source no rows are set.
 */
#include "KVPPlatform/GUIs/PlayerSetting/audio-setting/KVPPlayerSettingAudioTrackSelectionViewController.h"

void KVPPlayerSettingAudioTrackSelectionViewController::awakeFromNib() {
  KVPPlayerSettingSelectionListViewController::awakeFromNib();
  if (auto source = dataSource()) {
    setupRowsWithNames(namesFromDataSource(*source));
  }
}
