/*
 * Turns the player controller's loosely typed property values into plain numbers, strings and
 * lists, and sends changes back to it as actions. Reads go to the controller each time and nothing
 * is cached here, so a new value shows only once the controller's own property has changed. The
 * rate, volume and picture setters bring the value into range before sending it. For audio tracks,
 * audioTrackNames passes each track to languageName, which may look into languageCodeMap, and puts
 * the result into the localized template with formatAudioName.
 */
#include "KVPPlatform/PlaylistManager/PropertyConvenience.h"

#include <algorithm>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerVolumeRange.h"
#include "CocoaZenbarPlayer/Core/ZNPSubtitleItem.h"
#include "CocoaZenbarPlayer/Core/ZNPTrackDescription.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/StringUtils.h"

namespace PropertyConvenience {

namespace {

constexpr char kLanguagePrefix[] = "language:";

// Raises to the minimum, then lowers to the maximum, so the maximum would win if the bounds
// crossed. setPlayVolumn needs the opposite order and therefore does its own clamping.
double clampLowerFirst(double value, double minimum, double maximum) {
  if (minimum > value) {
    value = minimum;
  }
  if (value > maximum) {
    value = maximum;
  }
  return value;
}

ZNPPlayerVolumeRange volumeRange(const ZNPPlayerController& controller) {
  return ZNPPlayerVolumeRange::volumeRangeValue(
      controller.valueForPropertyKey(ZNPPlayerVolumeRangePropertyKey));
}

// The value is read as an integer and only then widened, so the four picture getters return whole
// numbers although their setters send a double.
double integerProperty(const ZNPPlayerController& controller, const char* key) {
  return static_cast<double>(controller.valueForPropertyKey(key).intValue());
}

// The controller expects the source before the value, the reverse of the parameter order here.
void sendDouble(ZNPPlayerController& controller,
                const char* actionType,
                double value,
                const pal::Ref<pal::Object>& source) {
  controller.sendActionType(actionType, source, pal::Value(value));
}

}  // namespace

double playRate(const ZNPPlayerController& controller) {
  const pal::Value value = controller.valueForPropertyKey(ZNPPlayerRatePropertyKey);
  // Null is tested before conversion because doubleValue would turn a missing rate into 0, which
  // could not be told from a real 0.
  if (value.isNull()) {
    return 1.0;
  }
  // The detour through float changes rates that binary fractions cannot hold: 1.5 stays 1.5, but
  // 1.1 comes back as about 1.10000002. Compare the result with a tolerance, not with ==.
  return static_cast<double>(static_cast<float>(value.doubleValue()));
}

double playVolumn(const ZNPPlayerController& controller) {
  return controller.valueForPropertyKey(ZNPPlayerVolumePropertyKey).doubleValue();
}

double playVolumnMinValue(const ZNPPlayerController& controller) {
  return volumeRange(controller).minimum;
}

double playVolumnMaxValue(const ZNPPlayerController& controller) {
  // The range's second value is the normal (100 %) level.
  return volumeRange(controller).maximum;
}

double playVolumnExtremeValue(const ZNPPlayerController& controller) {
  // An engine maximum of 300 gives 200 here, and one of 150 stays 150.
  return std::min(kPlayVolumnExtremeLimit, volumeRange(controller).extreme);
}

std::vector<std::string> audioTrackNames(const ZNPPlayerController& controller) {
  std::vector<std::string> names;
  const pal::Value tracks = controller.valueForPropertyKey(ZNPPlayerAudioTrackItemsPropertyKey);
  const pal::Array* list = tracks.asArray();
  if (!list) {
    return names;
  }
  const std::string format = pal::Bundle::mainBundle()->localizedString("Audio Name Template", "", "");
  std::uint64_t number = 0;
  for (const pal::Value& element : *list) {
    // Counted before the element is examined, so an element that is no audio track still uses up
    // its number and gets an empty name. That keeps names[i] in step with the i-th track of the
    // player's list.
    ++number;
    auto track = element.asObject<ZNPAudioTrackItem>();
    names.push_back(formatAudioName(format, number, track ? languageName(*track) : std::string()));
  }
  return names;
}

std::int64_t currentAudioTrackIndex(const ZNPPlayerController& controller) {
  return controller.valueForPropertyKey(ZNPPlayerCurrentAudioTrackIndexPropertyKey).intValue();
}

double brightness(const ZNPPlayerController& controller) {
  return integerProperty(controller, ZNPPlayerPictureBrightnessPropertyKey);
}

double saturation(const ZNPPlayerController& controller) {
  return integerProperty(controller, ZNPPlayerPictureSaturationPropertyKey);
}

double contrast(const ZNPPlayerController& controller) {
  return integerProperty(controller, ZNPPlayerPictureContrastPropertyKey);
}

double hue(const ZNPPlayerController& controller) {
  return integerProperty(controller, ZNPPlayerPictureHuePropertyKey);
}

double currentTime(const ZNPPlayerController& controller) {
  return controller.valueForPropertyKey(ZNPPlayerCurrentTimePropertyKey).doubleValue();
}

std::optional<std::string> currentSubtitleIdentifier(const ZNPPlayerController& controller) {
  auto subtitle =
      controller.valueForPropertyKey(ZNPPlayerCurrentSubtitlePropertyKey).asObject<ZNPSubtitleItem>();
  // Keeps "no subtitle in use" apart from a subtitle whose identifier is the empty text.
  if (!subtitle) {
    return std::nullopt;
  }
  return subtitle->identifier();
}

std::uint64_t contentGravity(const ZNPPlayerController& controller) {
  return static_cast<std::uint64_t>(
      controller.valueForPropertyKey(ZNPPlayerPictureGravityPropertyKey).intValue());
}

pal::Value currentTranslateMatrixData(const ZNPPlayerController& controller) {
  return controller.valueForPropertyKey(ZNPPlayerPictureMatrixPropertyKey);
}

void setPlayRate(ZNPPlayerController& controller, double rate, const pal::Ref<pal::Object>& source) {
  // A rate of 3 is sent as 2.0 and a rate of 0 as 0.5, so a pause cannot be expressed through this
  // setter.
  sendDouble(controller, ZNPPlayerRateActionType, clampLowerFirst(rate, kPlayRateMinValue, kPlayRateMaxValue),
             source);
}

void setPlayVolumn(ZNPPlayerController& controller, double volume, const pal::Ref<pal::Object>& source) {
  // With a minimum of 0 and an extreme of 150, 180 is sent as 150 and -5 as 0. Without a volume
  // range both bounds are 0, so 0 is sent whatever was asked. The bounds are read anew on each
  // call, since the range belongs to the player.
  double value = std::min(playVolumnExtremeValue(controller), volume);
  value = std::max(value, playVolumnMinValue(controller));
  sendDouble(controller, ZNPPlayerVolumeActionType, value, source);
}

void setCurrentAudioTrackIndex(ZNPPlayerController& controller,
                               std::int64_t index,
                               const pal::Ref<pal::Object>& source) {
  // Sent as an integer value, which is why this setter does not go through sendDouble.
  controller.sendActionType(ZNPPlayerAudioTrackSwitchingActionType, source, pal::Value(index));
}

void setBrightness(ZNPPlayerController& controller, double value, const pal::Ref<pal::Object>& source) {
  // For instance, 150 is sent as 100 and -130 as -100; the other three picture setters share these
  // bounds.
  sendDouble(controller, ZNPPlayerPictureBrightnessActionType,
             clampLowerFirst(value, kPictureMinValue, kPictureMaxValue), source);
}

void setSaturation(ZNPPlayerController& controller, double value, const pal::Ref<pal::Object>& source) {
  sendDouble(controller, ZNPPlayerPictureSaturationActionType,
             clampLowerFirst(value, kPictureMinValue, kPictureMaxValue), source);
}

void setContrast(ZNPPlayerController& controller, double value, const pal::Ref<pal::Object>& source) {
  sendDouble(controller, ZNPPlayerPictureContrastActionType,
             clampLowerFirst(value, kPictureMinValue, kPictureMaxValue), source);
}

void setHue(ZNPPlayerController& controller, double value, const pal::Ref<pal::Object>& source) {
  sendDouble(controller, ZNPPlayerPictureHueActionType,
             clampLowerFirst(value, kPictureMinValue, kPictureMaxValue), source);
}

// Keys are matched exactly, case included, and callers look codes up as they receive them.
const std::map<std::string, std::string, std::less<>>& languageCodeMap() {
  // A function-local static: made once, safely against concurrent first use, then read-only.
  static const std::map<std::string, std::string, std::less<>> table = [] {
    // Written by display name for easy upkeep, then turned round below so that each code becomes a
    // key of its own.
    const std::vector<std::pair<std::string, std::vector<std::string>>> groups = {
        {"(English)", {"en", "eng", "english"}},
        {"(中文)", {"ch", "chi", "chinese"}},
        {"(Spanish)", {"sp", "spa", "spanish"}},
        {"(French)", {"fr", "fre", "french"}},
        {"(German)", {"ge", "ger", "german"}},
        {"(Italian)", {"it", "ita", "italian"}},
        {"(Portuguese)", {"pt", "por", "portuguese"}},
        {"(Polish)", {"po", "pol", "polish"}},
        {"(Turkish)", {"tu", "tur", "turkish"}},
        {"(Japanese)", {"ja", "jpn", "jap", "japanese"}},
        {"(Arabic)", {"ara", "arabic"}},
        {"(Danish)", {"dan", "danish"}},
        {"(Finnish)", {"fin", "finnish"}},
        {"(Hindi)", {"hin", "hindi"}},
        {"(Indonesian)", {"ind", "indonesian"}},
        // Every other full word is lower case; "korean" is listed beside "Korean" so the lower-case word
        // the engine reports is found too.
        {"(Korean)", {"kor", "Korean", "korean"}},
        {"(Norwegian Bokmaal)", {"nob", "norwegian bokmaal"}},
        {"(Dutch)", {"dut", "dutch"}},
        {"(Russian)", {"rus", "russian"}},
        {"(Swedish)", {"swe", "swedish"}},
        {"(Tamil)", {"tam", "tamil"}},
        {"(Telugu)", {"tel", "telugu"}},
    };
    std::map<std::string, std::string, std::less<>> map;
    for (const auto& [name, codes] : groups) {
      for (const auto& code : codes) {
        // emplace leaves an existing key alone, so a code listed in two groups would keep the name
        // of the earlier one.
        map.emplace(code, name);
      }
    }
    return map;
  }();
  return table;
}

// Tries the title, then the language of a description with bars, then the form parted by spaces.
// With no title, "language:jpn codec:aac" is split at the space, "jpn" is looked up and the result
// is "(Japanese)".
std::string languageName(const ZNPAudioTrackItem& track) {
  const std::string& info = track.info();
  // The engine describes a track as "title:...|language:...|codec:...": a track its file titles is named
  // by that title ("English", "Commentary"), which says more than its language code.
  if (auto title = ZNPTrackDescription::value(info, "title"); title && !title->empty()) {
    return *title;
  }
  // A bar marks the first form for good: when its language is absent or unknown the result is
  // empty, and the raw description is not shown as a name.
  if (info.find('|') != std::string::npos) {
    const auto code = ZNPTrackDescription::value(info, "language");
    const auto& table = languageCodeMap();
    // A missing code and an unknown one both end at table.end(), so the next line handles the two
    // alike.
    auto it = code ? table.find(*code) : table.end();
    return it == table.end() ? std::string() : it->second;
  }
  for (const std::string& piece : pal::split(info, " ")) {
    if (pal::hasPrefix(piece, kLanguagePrefix)) {
      const std::string code = pal::replaceAll(piece, kLanguagePrefix, "");
      const auto& table = languageCodeMap();
      auto it = table.find(code);
      // The first "language:" piece decides, even when its code is unknown; later pieces are not
      // tried.
      return it == table.end() ? std::string() : it->second;
    }
  }
  return info;
}

// The template is scanned by hand, so a translation may put the number and the name in either
// order or leave one out. "%lu. %@" with 2 and "(English)" gives "2. (English)".
std::string formatAudioName(const std::string& format, std::uint64_t number, const std::string& name) {
  std::string out;
  bool numberUsed = false;
  bool nameUsed = false;
  for (std::size_t i = 0; i < format.size(); ++i) {
    // A percent sign at the very end is copied as text; this test also keeps the reads of format[i
    // + 1] below within the string.
    if (format[i] != '%' || i + 1 >= format.size()) {
      out += format[i];
      continue;
    }
    if (format[i + 1] == '%') {
      out += '%';
      ++i;
      continue;
    }
    if (format[i + 1] == '@') {
      // A repeated %@ is still skipped over but adds nothing; repeated integer conversions are
      // treated the same way.
      if (!nameUsed) {
        out += name;
        nameUsed = true;
      }
      ++i;
      continue;
    }
    // An integer conversion: optional length letters, then d, i or u.
    std::size_t j = i + 1;
    while (j < format.size() && (format[j] == 'l' || format[j] == 'q' || format[j] == 'z')) {
      ++j;
    }
    if (j < format.size() && (format[j] == 'd' || format[j] == 'i' || format[j] == 'u')) {
      if (!numberUsed) {
        out += std::to_string(number);
        numberUsed = true;
      }
      // Moves to the conversion letter, and the loop's own ++i then steps past it. For "%lu" at 0,
      // j ends at 2 and scanning goes on at 3.
      i = j;
      continue;
    }
    // Not a form known here: only the percent sign is copied now and the following characters come
    // through in later rounds, so "%5d" stays "%5d" in the result.
    out += format[i];
  }
  return out;
}

}  // namespace PropertyConvenience
