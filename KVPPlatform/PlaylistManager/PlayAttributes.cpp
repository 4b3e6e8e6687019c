/*
 * Gives typed access to the playback settings kept in a player item's attribute table: tracks,
 * speed, progress, picture adjustments and the screen matrix. Nothing is cached here; getters and
 * setters go straight to the item under a fixed key. The floating-point getters share one helper
 * that supplies a default and narrows the number, whereas identifiers and matrix data pass through
 * as raw values.
 */
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"

namespace PlayAttributes {

namespace {

// Narrows the stored number to float precision, so a stored 0.1 reads back as about 0.100000001.
// Compare results with a tolerance, not with the double that was set. The value of absent is
// returned as given, without narrowing.
double singlePrecision(const ZNPPlayerItem& item, const char* key, double absent) {
  const pal::Value value = item.valueForPlayerItemAttributeKey(key);
  if (value.isNull()) {
    return absent;
  }
  return static_cast<double>(static_cast<float>(value.doubleValue()));
}

}  // namespace

// The plain integer does not tell a missing choice from a stored one; ask
// hasSelectedAudioTrackIndex first where that matters.
std::int64_t selectedAudioTrackIndex(const ZNPPlayerItem& item) {
  return item.valueForPlayerItemAttributeKey(PlayerItemAttributesAudioChannelSelected).intValue();
}

// Tests the value's kind, not its size, so a stored index of 0 counts as a selection.
bool hasSelectedAudioTrackIndex(const ZNPPlayerItem& item) {
  return item.valueForPlayerItemAttributeKey(PlayerItemAttributesAudioChannelSelected).isNumber();
}

void setSelectedAudioTrackIndex(ZNPPlayerItem& item, std::int64_t index) {
  item.setValueForPlayerItemAttributeKey(pal::Value(index), PlayerItemAttributesAudioChannelSelected);
}

pal::Value selectedSubtitleIdentifier(const ZNPPlayerItem& item) {
  return item.valueForPlayerItemAttributeKey(PlayerItemAttributesSubtitleSelected);
}

void setSelectedSubtitleIdentifier(ZNPPlayerItem& item, const pal::Value& identifier) {
  item.setValueForPlayerItemAttributeKey(identifier, PlayerItemAttributesSubtitleSelected);
}

// An item with no stored speed plays at normal rate, so the default is 1.0 and not 0 as in the
// other getters.
double playRate(const ZNPPlayerItem& item) {
  return singlePrecision(item, PlayerItemAttributesPlaybackSpeed, 1.0);
}

void setPlayRate(ZNPPlayerItem& item, double rate) {
  item.setValueForPlayerItemAttributeKey(pal::Value(rate), PlayerItemAttributesPlaybackSpeed);
}

double progress(const ZNPPlayerItem& item) {
  return singlePrecision(item, ZNPPlayerItemProgressAttributeKey, 0);
}

void setProgress(ZNPPlayerItem& item, double progress) {
  // Unlike the other setters, the write runs inside a change of the observed key, which is
  // separate from the storage key. Writing the attribute directly would bypass that change.
  item.changeValueForKey(PlayerItemProgressObservedKey, [&] {
    item.setValueForPlayerItemAttributeKey(pal::Value(progress), ZNPPlayerItemProgressAttributeKey);
  });
}

pal::Value screenTranslateMatrixData(const ZNPPlayerItem& item) {
  return item.valueForPlayerItemAttributeKey(PlayerItemAttributesScreenTranslateMatrixData);
}

void setScreenTranslateMatrixData(ZNPPlayerItem& item, const pal::Value& matrix) {
  item.setValueForPlayerItemAttributeKey(matrix, PlayerItemAttributesScreenTranslateMatrixData);
}

// Like the three getters below, reads 0 when the item has no stored adjustment.
double brightness(const ZNPPlayerItem& item) {
  return singlePrecision(item, PlayerItemAttributesBrightness, 0);
}

double saturation(const ZNPPlayerItem& item) {
  return singlePrecision(item, PlayerItemAttributesSaturation, 0);
}

double contrast(const ZNPPlayerItem& item) {
  return singlePrecision(item, PlayerItemAttributesContrast, 0);
}

double hue(const ZNPPlayerItem& item) {
  return singlePrecision(item, PlayerItemAttributesHue, 0);
}

// Stores the full double without a range check, as do the setters below; precision is reduced only
// on reading.
void setBrightness(ZNPPlayerItem& item, double value) {
  item.setValueForPlayerItemAttributeKey(pal::Value(value), PlayerItemAttributesBrightness);
}

void setSaturation(ZNPPlayerItem& item, double value) {
  item.setValueForPlayerItemAttributeKey(pal::Value(value), PlayerItemAttributesSaturation);
}

void setContrast(ZNPPlayerItem& item, double value) {
  item.setValueForPlayerItemAttributeKey(pal::Value(value), PlayerItemAttributesContrast);
}

void setHue(ZNPPlayerItem& item, double value) {
  item.setValueForPlayerItemAttributeKey(pal::Value(value), PlayerItemAttributesHue);
}

}  // namespace PlayAttributes
