// The adapter's audio tracks.

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"

#include <mutex>

#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapterInternal.h"
#include "pal/foundation/Exception.h"

using MZC::HRESULT;
using namespace mzr_adapter_internal;

// ---- Audio tracks ----

std::optional<std::vector<std::string>> MZRVortaPlayerAdapter::audioTrackItems() const {
  auto audio = service<MZPlayer::IPlayerChangeAudioSteam>(MZPlayer::IID_IPlayerChangeAudioSteam);
  if (!audio) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid audioStream handler.");
    return std::nullopt;
  }
  std::int32_t count = 0;
  if (audio->GetAudioStreamCount(&count) < 0) {
    return std::nullopt;
  }
  // No streams and no answer are told apart: a count of 0 gives an empty list, while a missing
  // service or a failed engine call gives nothing.
  std::vector<std::string> items;
  for (std::int32_t index = 0; index < count; ++index) {
    const char32_t* description = nullptr;
    if (audio->GetAudioStreamDescription(index, &description) < 0) {
      // One failed description drops the names gathered so far, so a caller cannot take a
      // shortened list for the full one.
      return std::nullopt;
    }
    // A null description becomes an empty text instead of being skipped, so an item's position
    // stays the engine's stream index. With three streams and no text for index 1 the list is "a",
    // "", "c", and "c" keeps index 2.
    items.push_back(stringFromWide(description).value_or(""));
  }
  return items;
}

bool MZRVortaPlayerAdapter::setAudioTrackIndex(std::int64_t index) {
  // Tested before the service lookup, so a too large index throws even without a player:
  // 2147483647 passes, 2147483648 throws.
  if (index > std::numeric_limits<std::int32_t>::max()) {
    throw pal::RangeException(
        format("Audio track index '%lld' is out of range with INT_MAX.", static_cast<long long>(index)));
  }
  auto audio = service<MZPlayer::IPlayerChangeAudioSteam>(MZPlayer::IID_IPlayerChangeAudioSteam);
  if (!audio) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid audioStream handler.");
    return false;
  }
  // Indexes below -2^31 keep their low 32 bits, as a 32-bit index would.
  return audio->SetAudioStream(static_cast<std::int32_t>(index)) >= 0;
}

std::int64_t MZRVortaPlayerAdapter::currentAudioTrackIndex() const {
  auto audio = service<MZPlayer::IPlayerChangeAudioSteam>(MZPlayer::IID_IPlayerChangeAudioSteam);
  if (!audio) {
    ZNP_LOG(ZNPLogLevelWarning,
            "'" + logName() + "' can not get subtitles because of invalid audioStream handler.");
    return kNotFound;
  }
  return audio->GetCurrentAudioStream();
}
