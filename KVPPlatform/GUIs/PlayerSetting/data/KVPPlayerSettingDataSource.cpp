/*
 * Plain in-memory storage behind the settings panel. Each scalar setter overwrites one field and
 * the matching getter returns it, with no clamping, range check or change notice. Lists and
 * display names are empty here whatever index is stored, so a binding to a real player has to
 * override them.
 */
#include "KVPPlatform/GUIs/PlayerSetting/data/KVPPlayerSettingDataSource.h"

// The read-only object properties have no setter, so the base answers them empty.

std::vector<std::string> KVPPlayerSettingDataSource::audioTrackNames() const {
  return {};
}

std::int64_t KVPPlayerSettingDataSource::currentAudioTrackIndex() const {
  return currentAudioTrackIndex_;
}

// The index is stored as given, even though audioTrackNames is empty and no index can match a row.
void KVPPlayerSettingDataSource::setCurrentAudioTrackIndex(std::int64_t index) {
  currentAudioTrackIndex_ = index;
}

std::string KVPPlayerSettingDataSource::currentAudioTrackName() const {
  return {};
}

std::vector<std::string> KVPPlayerSettingDataSource::contentGravitys() const {
  return {};
}

std::int64_t KVPPlayerSettingDataSource::currentContentGravityIndex() const {
  return currentContentGravityIndex_;
}

void KVPPlayerSettingDataSource::setCurrentContentGravityIndex(std::int64_t index) {
  currentContentGravityIndex_ = index;
}

std::string KVPPlayerSettingDataSource::currentContentGravityName() const {
  return {};
}

bool KVPPlayerSettingDataSource::verticalFlipped() const {
  return verticalFlipped_;
}

// Stores the state it is given, so setting true twice stays true; the player-bound subclass sends
// a toggle on each call instead.
void KVPPlayerSettingDataSource::setVerticalFlipped(bool flipped) {
  verticalFlipped_ = flipped;
}

bool KVPPlayerSettingDataSource::horizontalFlipped() const {
  return horizontalFlipped_;
}

void KVPPlayerSettingDataSource::setHorizontalFlipped(bool flipped) {
  horizontalFlipped_ = flipped;
}

double KVPPlayerSettingDataSource::brightness() const {
  return brightness_;
}

// Not checked against brightnessMinValue and brightnessMaxValue, which are both 0 here; the other
// three colour values behave the same way.
void KVPPlayerSettingDataSource::setBrightness(double value) {
  brightness_ = value;
}

double KVPPlayerSettingDataSource::saturation() const {
  return saturation_;
}

void KVPPlayerSettingDataSource::setSaturation(double value) {
  saturation_ = value;
}

double KVPPlayerSettingDataSource::contrast() const {
  return contrast_;
}

void KVPPlayerSettingDataSource::setContrast(double value) {
  contrast_ = value;
}

double KVPPlayerSettingDataSource::hue() const {
  return hue_;
}

void KVPPlayerSettingDataSource::setHue(double value) {
  hue_ = value;
}

bool KVPPlayerSettingDataSource::qualityEnhance() const {
  return qualityEnhance_;
}

void KVPPlayerSettingDataSource::setQualityEnhance(bool enhance) {
  qualityEnhance_ = enhance;
}

std::vector<std::string> KVPPlayerSettingDataSource::subtitleNames() const {
  return {};
}

std::string KVPPlayerSettingDataSource::currentSubtitleName() const {
  return {};
}

std::int64_t KVPPlayerSettingDataSource::currentSubtitleIndex() const {
  return currentSubtitleIndex_;
}

void KVPPlayerSettingDataSource::setCurrentSubtitleIndex(std::int64_t index) {
  currentSubtitleIndex_ = index;
}

// Answers 0, not normal speed, until a rate has been set.
double KVPPlayerSettingDataSource::playRate() const {
  return playRate_;
}

void KVPPlayerSettingDataSource::setPlayRate(double rate) {
  playRate_ = rate;
}
