#pragma once
// KVPPlayerSettingSubtitleSelectionViewController: the subtitle chooser of the effects panel; row 0 turns
// subtitles off, row i shows subtitle i - 1; the rows are read anew every time it is about to appear. Main
// thread only.

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingSelectionListViewController.h"

class KVPPlayerSettingSubtitleSelectionViewController : public KVPPlayerSettingSelectionListViewController {
 public:
  // Builds the rows anew from the data source, then the base's appearance (which selects the current one).
  void viewWillAppear() override;

  std::string className() const override { return "KVPPlayerSettingSubtitleSelectionViewController"; }

 protected:
  std::vector<std::string> namesFromDataSource(KVPPlayerSettingDataSource& source) const override {
    return source.subtitleNames();
  }
  std::int64_t currentIndexFromDataSource(KVPPlayerSettingDataSource& source) const override {
    return source.currentSubtitleIndex();
  }
  void sendIndexToDataSource(KVPPlayerSettingDataSource& source, std::int64_t index) override {
    source.setCurrentSubtitleIndex(index);
  }
};
