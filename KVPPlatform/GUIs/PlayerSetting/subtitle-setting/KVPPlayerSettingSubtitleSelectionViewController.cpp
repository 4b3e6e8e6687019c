/*
 * Refills the subtitle chooser's rows from the data source each time, before the base class
 * handles the appearance.
 */
#include "KVPPlatform/GUIs/PlayerSetting/subtitle-setting/KVPPlayerSettingSubtitleSelectionViewController.h"

void KVPPlayerSettingSubtitleSelectionViewController::viewWillAppear() {
  // Without a data source the existing rows stay.
  if (auto source = dataSource()) {
    setupRowsWithNames(namesFromDataSource(*source));
  }
  KVPPlayerSettingSelectionListViewController::viewWillAppear();
}
