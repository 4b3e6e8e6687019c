#pragma once
// KVPPlayerSettingDataSource: the vocabulary through which the playback-effects panel reads and changes
// picture, audio, subtitle and rate settings. This base class only stores what it is given (a panel works
// with no player behind it); KVPZenbarPlayerSettingDataSource binds every operation to a player.

#include <cstdint>
#include <string>
#include <vector>

#include "pal/foundation/Object.h"

class KVPPlayerSettingDataSource : public pal::Object {
 public:
  KVPPlayerSettingDataSource() = default;

  std::string className() const override { return "KVPPlayerSettingDataSource"; }

  // Operations; the base does nothing.
  virtual void clockwiseRotate() {}
  virtual void antiColokwiseRotate() {}
  virtual void addSubtitleFiles(const std::vector<std::string>& paths) { (void)paths; }

  // Audio tracks: one display name per track, position = track index.
  virtual std::vector<std::string> audioTrackNames() const;
  virtual std::int64_t currentAudioTrackIndex() const;
  virtual void setCurrentAudioTrackIndex(std::int64_t index);
  virtual std::string currentAudioTrackName() const;

  // Content gravity: display names, position = gravity index.
  virtual std::vector<std::string> contentGravitys() const;
  virtual std::int64_t currentContentGravityIndex() const;
  virtual void setCurrentContentGravityIndex(std::int64_t index);
  virtual std::string currentContentGravityName() const;

  virtual bool verticalFlipped() const;
  virtual void setVerticalFlipped(bool flipped);
  virtual bool horizontalFlipped() const;
  virtual void setHorizontalFlipped(bool flipped);

  virtual double brightness() const;
  virtual void setBrightness(double value);
  virtual double saturation() const;
  virtual void setSaturation(double value);
  virtual double contrast() const;
  virtual void setContrast(double value);
  virtual double hue() const;
  virtual void setHue(double value);

  virtual bool qualityEnhance() const;
  virtual void setQualityEnhance(bool enhance);

  // Slider bounds; read-only, so 0 in the base.
  virtual double brightnessMinValue() const { return 0; }
  virtual double saturationMinValue() const { return 0; }
  virtual double contrastMinValue() const { return 0; }
  virtual double hueMinValue() const { return 0; }
  virtual double brightnessMaxValue() const { return 0; }
  virtual double saturationMaxValue() const { return 0; }
  virtual double contrastMaxValue() const { return 0; }
  virtual double hueMaxValue() const { return 0; }

  // Subtitles: position 0 is "no subtitle", position i is subtitle i - 1.
  virtual std::vector<std::string> subtitleNames() const;
  virtual std::string currentSubtitleName() const;
  virtual std::int64_t currentSubtitleIndex() const;
  virtual void setCurrentSubtitleIndex(std::int64_t index);

  virtual double playRate() const;
  virtual void setPlayRate(double rate);

 private:
  // The object-valued properties are all read-only, so only the scalars are stored.
  bool verticalFlipped_ = false;
  bool horizontalFlipped_ = false;
  bool qualityEnhance_ = false;
  std::int64_t currentAudioTrackIndex_ = 0;
  std::int64_t currentContentGravityIndex_ = 0;
  std::int64_t currentSubtitleIndex_ = 0;
  double brightness_ = 0;
  double saturation_ = 0;
  double contrast_ = 0;
  double hue_ = 0;
  double playRate_ = 0;
};
