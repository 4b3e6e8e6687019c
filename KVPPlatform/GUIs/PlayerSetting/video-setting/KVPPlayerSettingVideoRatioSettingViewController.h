#pragma once
// KVPPlayerSettingVideoRatioSettingViewController: the content-gravity chooser of the effects panel; its rows
// are fixed when its view first loads. Main thread only.

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingSelectionListViewController.h"

class KVPPlayerSettingVideoRatioSettingViewController : public KVPPlayerSettingSelectionListViewController {
 public:
  // Starts the observation and builds the rows once.
  void awakeFromNib() override;

  std::string className() const override { return "KVPPlayerSettingVideoRatioSettingViewController"; }

 protected:
  std::vector<std::string> namesFromDataSource(KVPPlayerSettingDataSource& source) const override {
    return source.contentGravitys();
  }
  std::int64_t currentIndexFromDataSource(KVPPlayerSettingDataSource& source) const override {
    return source.currentContentGravityIndex();
  }
  void sendIndexToDataSource(KVPPlayerSettingDataSource& source, std::int64_t index) override {
    source.setCurrentContentGravityIndex(index);
  }
};
