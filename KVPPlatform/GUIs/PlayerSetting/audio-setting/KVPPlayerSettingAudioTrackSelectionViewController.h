#pragma once
// KVPPlayerSettingAudioTrackSelectionViewController: the audio-track chooser of the effects panel; its rows
// are fixed when its view first loads, so a panel keeps the tracks it first saw. Main thread only.

#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingSelectionListViewController.h"

class KVPPlayerSettingAudioTrackSelectionViewController : public KVPPlayerSettingSelectionListViewController {
 public:
  // Starts the observation and builds the rows once.
  void awakeFromNib() override;

  std::string className() const override { return "KVPPlayerSettingAudioTrackSelectionViewController"; }

 protected:
  std::vector<std::string> namesFromDataSource(KVPPlayerSettingDataSource& source) const override {
    return source.audioTrackNames();
  }
  std::int64_t currentIndexFromDataSource(KVPPlayerSettingDataSource& source) const override {
    return source.currentAudioTrackIndex();
  }
  void sendIndexToDataSource(KVPPlayerSettingDataSource& source, std::int64_t index) override {
    source.setCurrentAudioTrackIndex(index);
  }
};
