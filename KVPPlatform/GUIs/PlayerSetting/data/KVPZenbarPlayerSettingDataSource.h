#pragma once
// KVPZenbarPlayerSettingDataSource: the effects panel's data source bound to a player manager. Every read
// asks the manager's current player controller at the moment of the call and every change is sent to it as
// a player action; nothing is cached. It also turns rate changes into
// KVPPlayerSettingPlayRateDidChangeNotification while it lives.

#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "KVPPlatform/GUIs/PlayerSetting/data/KVPPlayerSettingDataSource.h"

// Posted on the thread that changed the rate; the object is the player that reported it; no user info.
inline constexpr char KVPPlayerSettingPlayRateDidChangeNotification[] =
    "KVPPlayerSettingPlayRateDidChangeNotification";

class KVPZenbarPlayerSettingDataSource : public KVPPlayerSettingDataSource, public ZNPPlayerMonitor {
 public:
  // Holds the manager weakly and registers as a monitor of the rate component of its controller.
  static pal::Ref<KVPZenbarPlayerSettingDataSource> dataSourceWithPlayerManager(
      const pal::Ref<ZNPPlayerManager>& manager);
  explicit KVPZenbarPlayerSettingDataSource(const pal::Ref<ZNPPlayerManager>& manager);
  // Removes the monitor from the controller of the manager, when the manager is still there.
  ~KVPZenbarPlayerSettingDataSource() override;

  std::string className() const override { return "KVPZenbarPlayerSettingDataSource"; }

  pal::Ref<ZNPPlayerManager> playerManager() const { return manager_.lock(); }
  // Looked up through the manager on every call; null once the manager has gone.
  pal::Ref<ZNPPlayerController> playerController() const;

  void clockwiseRotate() override;
  void antiColokwiseRotate() override;
  // Loads the files and selects the first new subtitle; idx or sub files without a partner are logged
  // and the user is warned with a sheet on the main window.
  void addSubtitleFiles(const std::vector<std::string>& paths) override;

  std::vector<std::string> audioTrackNames() const override;
  std::int64_t currentAudioTrackIndex() const override;
  void setCurrentAudioTrackIndex(std::int64_t index) override;
  std::string currentAudioTrackName() const override;

  std::vector<std::string> contentGravitys() const override;
  std::int64_t currentContentGravityIndex() const override;
  void setCurrentContentGravityIndex(std::int64_t index) override;
  std::string currentContentGravityName() const override;

  // The player keeps no flip state to read, so these always answer false; each set sends one toggle.
  bool verticalFlipped() const override { return false; }
  void setVerticalFlipped(bool flipped) override;
  bool horizontalFlipped() const override { return false; }
  void setHorizontalFlipped(bool flipped) override;

  double brightness() const override;
  void setBrightness(double value) override;
  double saturation() const override;
  void setSaturation(double value) override;
  double contrast() const override;
  void setContrast(double value) override;
  double hue() const override;
  void setHue(double value) override;

  bool qualityEnhance() const override;
  void setQualityEnhance(bool enhance) override;

  double brightnessMinValue() const override;
  double saturationMinValue() const override;
  double contrastMinValue() const override;
  double hueMinValue() const override;
  double brightnessMaxValue() const override;
  double saturationMaxValue() const override;
  double contrastMaxValue() const override;
  double hueMaxValue() const override;

  std::vector<std::string> subtitleNames() const override;
  std::string currentSubtitleName() const override;
  std::int64_t currentSubtitleIndex() const override;
  void setCurrentSubtitleIndex(std::int64_t index) override;

  // 1.0 when the player reports no rate; 0 once the manager has gone.
  double playRate() const override;
  void setPlayRate(double rate) override;

  void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor) override;

  // Gravity index to the player's gravity value and back (unknown values map to the default mode).
  static std::uint64_t gravityValueForIndex(std::int64_t index);
  static std::int64_t indexForGravityValue(std::uint64_t value);

 private:
  pal::Ref<pal::Object> self() { return sharedFrom<pal::Object>(); }

  pal::Weak<ZNPPlayerManager> manager_;
};
