#pragma once
// What the effects-panel tests share: a data source that keeps what it is given (with the player's
// colour bounds and a record of added subtitle files), the main bundle's texts, and pumping the main queue.

#include <string>
#include <vector>

#include "KVPPlatform/GUIs/Common/KVPLocalized.h"
#include "KVPPlatform/GUIs/PlayerSetting/data/KVPPlayerSettingDataSource.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/Bundle.h"
#include "tests/support/MainQueue.h"

namespace effectspaneltest {

class StoringDataSource : public KVPPlayerSettingDataSource {
 public:
  double brightnessMinValue() const override { return -100; }
  double saturationMinValue() const override { return -100; }
  double contrastMinValue() const override { return -100; }
  double hueMinValue() const override { return -100; }
  double brightnessMaxValue() const override { return 100; }
  double saturationMaxValue() const override { return 100; }
  double contrastMaxValue() const override { return 100; }
  double hueMaxValue() const override { return 100; }

  std::vector<std::string> audioTrackNames() const override { return audioTracks; }
  std::vector<std::string> subtitleNames() const override { return subtitles; }
  void addSubtitleFiles(const std::vector<std::string>& paths) override { addedBatches.push_back(paths); }

  std::vector<std::string> audioTracks;
  std::vector<std::string> subtitles;
  std::vector<std::vector<std::string>> addedBatches;
};

inline std::string localized(const char* key) {
  return pal::Bundle::mainBundle()->localizedString(key, "", "");
}

using testsupport::drainMainQueue;

}  // namespace effectspaneltest
