#pragma once
// Typed reads of the player's properties (with their fixed or property-derived bounds) and setters that
// send the matching player action with a source object, plus display names for audio tracks. Menus, panels,
// tips and the per-entry attribute code read and change the player only through these.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPAudioTrackItem.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

namespace PropertyConvenience {

inline constexpr double kPlayRateMinValue = 0.5;
inline constexpr double kPlayRateMaxValue = 2.0;
inline constexpr double kPictureMinValue = -100;
inline constexpr double kPictureMaxValue = 100;
// The loudest volume the application ever asks for, whatever the engine allows.
inline constexpr double kPlayVolumnExtremeLimit = 200;

// ---- Read side: each asks the player once; a missing value reads as 0 unless said otherwise ----
// Read through single precision; 1.0 when the player has no rate.
double playRate(const ZNPPlayerController& controller);
inline double playRateMinValue(const ZNPPlayerController&) {
  return kPlayRateMinValue;
}
inline double playRateMaxValue(const ZNPPlayerController&) {
  return kPlayRateMaxValue;
}
double playVolumn(const ZNPPlayerController& controller);
// The volume range's minimum, its normal level, and the smaller of 200 and its maximum (all 0 without one).
double playVolumnMinValue(const ZNPPlayerController& controller);
double playVolumnMaxValue(const ZNPPlayerController& controller);
double playVolumnExtremeValue(const ZNPPlayerController& controller);
// One name per audio track: the localized "Audio Name Template" with the track number (from 1) and the
// track's language name.
std::vector<std::string> audioTrackNames(const ZNPPlayerController& controller);
std::int64_t currentAudioTrackIndex(const ZNPPlayerController& controller);
double brightness(const ZNPPlayerController& controller);
double saturation(const ZNPPlayerController& controller);
double contrast(const ZNPPlayerController& controller);
double hue(const ZNPPlayerController& controller);
inline double pictureMinValue() {
  return kPictureMinValue;
}
inline double pictureMaxValue() {
  return kPictureMaxValue;
}
double currentTime(const ZNPPlayerController& controller);  // milliseconds
// The identifier of the subtitle in use; nothing when none is.
std::optional<std::string> currentSubtitleIdentifier(const ZNPPlayerController& controller);
std::uint64_t contentGravity(const ZNPPlayerController& controller);
// The picture transform exactly as the player gives it.
pal::Value currentTranslateMatrixData(const ZNPPlayerController& controller);

// ---- Write side: each sends exactly one action carrying the source ----
// Clamped to [0.5, 2.0].
void setPlayRate(ZNPPlayerController& controller, double rate, const pal::Ref<pal::Object>& source);
// Clamped to [minimum, extreme], the upper bound first, so the minimum wins when the two cross.
void setPlayVolumn(ZNPPlayerController& controller, double volume, const pal::Ref<pal::Object>& source);
// Not range-checked.
void setCurrentAudioTrackIndex(ZNPPlayerController& controller,
                               std::int64_t index,
                               const pal::Ref<pal::Object>& source);
// The four colour values are clamped to [-100, 100], so values from an old archive never leave the range.
void setBrightness(ZNPPlayerController& controller, double value, const pal::Ref<pal::Object>& source);
void setSaturation(ZNPPlayerController& controller, double value, const pal::Ref<pal::Object>& source);
void setContrast(ZNPPlayerController& controller, double value, const pal::Ref<pal::Object>& source);
void setHue(ZNPPlayerController& controller, double value, const pal::Ref<pal::Object>& source);

// ---- Audio tracks ----
// The process-wide table from language code to display name, made once on first use.
const std::map<std::string, std::string, std::less<>>& languageCodeMap();
// The name of a track: its title when the engine's description has one; else the display name of its
// language (the empty text for a code the table does not know); a description in "key:value" pieces
// parted by spaces is named by its first "language:" piece, or is its own name when none names one.
std::string languageName(const ZNPAudioTrackItem& track);
// "Audio Name Template" filled with the number and the name: the first integer conversion (%lu, %llu,
// %ld, %d, %u ...) takes the number, the first %@ the name, "%%" is a percent sign.
std::string formatAudioName(const std::string& format, std::uint64_t number, const std::string& name);

}  // namespace PropertyConvenience
