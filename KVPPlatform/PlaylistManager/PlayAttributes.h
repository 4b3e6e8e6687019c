#pragma once
// What a playlist entry remembers of how it was last played, kept in the entry's attributes (and so in the
// playlist archive): the vocabulary of keys (each value is its own name) and typed accessors.

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "pal/foundation/Value.h"

inline constexpr char PlayerItemAttributesPlaybackSpeed[] = "PlayerItemAttributesPlaybackSpeed";
inline constexpr char PlayerItemAttributesAudioChannelSelected[] = "PlayerItemAttributesAudioChannelSelected";
inline constexpr char PlayerItemAttributesSubtitleSelected[] = "PlayerItemAttributesSubtitleSelected";
inline constexpr char PlayerItemAttributesSubtitleSynchronization[] =
    "PlayerItemAttributesSubtitleSynchronization";
inline constexpr char PlayerItemAttributesExternalSubtitleList[] = "PlayerItemAttributesExternalSubtitleList";
inline constexpr char PlayerItemAttributesScreenTranslateMatrixData[] =
    "PlayerItemAttributesScreenTranslateMatrixData";
inline constexpr char PlayerItemAttributesBrightness[] = "PlayerItemAttributesBrightness";
inline constexpr char PlayerItemAttributesSaturation[] = "PlayerItemAttributesSaturation";
inline constexpr char PlayerItemAttributesContrast[] = "PlayerItemAttributesContrast";
inline constexpr char PlayerItemAttributesHue[] = "PlayerItemAttributesHue";

// The key whose changes observers of an entry's progress hear about.
inline constexpr char PlayerItemProgressObservedKey[] = "progress";

namespace PlayAttributes {

// "No audio track chosen".
inline constexpr std::int64_t kNotFound = std::numeric_limits<std::int64_t>::max();

// 0 when absent.
std::int64_t selectedAudioTrackIndex(const ZNPPlayerItem& item);
// Whether an audio track was ever stored for the entry.
bool hasSelectedAudioTrackIndex(const ZNPPlayerItem& item);
void setSelectedAudioTrackIndex(ZNPPlayerItem& item, std::int64_t index);
// The stored object (null when absent); setting null removes it.
pal::Value selectedSubtitleIdentifier(const ZNPPlayerItem& item);
void setSelectedSubtitleIdentifier(ZNPPlayerItem& item, const pal::Value& identifier);
// Read through single precision; 1.0 when absent.
double playRate(const ZNPPlayerItem& item);
void setPlayRate(ZNPPlayerItem& item, double rate);
// Milliseconds, read through single precision; 0 when absent. Setting tells observers of "progress".
double progress(const ZNPPlayerItem& item);
void setProgress(ZNPPlayerItem& item, double progress);
pal::Value screenTranslateMatrixData(const ZNPPlayerItem& item);
void setScreenTranslateMatrixData(ZNPPlayerItem& item, const pal::Value& matrix);
// Read through single precision; 0 when absent.
double brightness(const ZNPPlayerItem& item);
double saturation(const ZNPPlayerItem& item);
double contrast(const ZNPPlayerItem& item);
double hue(const ZNPPlayerItem& item);
void setBrightness(ZNPPlayerItem& item, double value);
void setSaturation(ZNPPlayerItem& item, double value);
void setContrast(ZNPPlayerItem& item, double value);
void setHue(ZNPPlayerItem& item, double value);

}  // namespace PlayAttributes
