#pragma once
// The category VortaPlayerMediaInfo of ZNPMediaItem: the engine's stream record turned into the media
// attributes "videoInfos" and "audioInfos" (arrays of one dictionary per stream). The one place that
// knows the stream attributes: the decoder's answer and the open player's media infos are both built
// here, and the decoder's names are turned into media attribute keys with the pairs below.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "outside/vxengine/MZPlayerTypes.h"
#include "pal/foundation/Value.h"

namespace VortaPlayerMediaInfo {

// The names a stream dictionary carries: the media item's attribute keys ("videoCodec", ...) or the
// decoder's ("videoCodecName", ...; the codec is the only name that differs).
enum class StreamNames { MediaAttributes, Decoder };

// The five attributes of one stream, every one present; the codec name ends at the first zero unit, and
// after 128 units at the latest.
pal::Dictionary videoStreamAttributes(const MZPlayer::VIDEO_INFO& info, StreamNames names);
pal::Dictionary audioStreamAttributes(const MZPlayer::AUDIO_INFO& info, StreamNames names);

// (decoder name, media attribute key) for each stream attribute, in the order the dictionaries list them.
using NamePairs = std::vector<std::pair<std::string, std::string>>;
const NamePairs& videoStreamNamePairs();
const NamePairs& audioStreamNamePairs();

// Exactly the two entries "videoInfos" and "audioInfos"; empty for a null record.
std::optional<pal::Dictionary> mediaInfosForVortaPlayerMediaInfo(const MZPlayer::Media_Info* info);
// The first min(count, 4) video entries in record order (none for a count of 0 or less); empty for null.
std::optional<pal::Array> videoInfosForVortaPlayerMediaInfo(const MZPlayer::Media_Info* info);
// The first min(count, 16) audio entries; empty for null.
std::optional<pal::Array> audioInfosForVortaPlayerMediaInfo(const MZPlayer::Media_Info* info);

}  // namespace VortaPlayerMediaInfo
