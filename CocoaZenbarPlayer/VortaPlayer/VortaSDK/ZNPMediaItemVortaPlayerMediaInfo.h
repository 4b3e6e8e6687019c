#pragma once
// The category VortaPlayerMediaInfo of ZNPMediaItem: the engine's stream record turned into the media
// attributes "videoInfos" and "audioInfos" (arrays of one dictionary per stream).

#include <optional>

#include "outside/vxengine/MZPlayerTypes.h"
#include "pal/foundation/Value.h"

namespace VortaPlayerMediaInfo {

// Exactly the two entries "videoInfos" and "audioInfos"; empty for a null record.
std::optional<pal::Dictionary> mediaInfosForVortaPlayerMediaInfo(const MZPlayer::Media_Info* info);
// The first min(count, 4) video entries in record order (none for a count of 0 or less); empty for null.
std::optional<pal::Array> videoInfosForVortaPlayerMediaInfo(const MZPlayer::Media_Info* info);
// The first min(count, 16) audio entries; empty for null.
std::optional<pal::Array> audioInfosForVortaPlayerMediaInfo(const MZPlayer::Media_Info* info);

}  // namespace VortaPlayerMediaInfo
