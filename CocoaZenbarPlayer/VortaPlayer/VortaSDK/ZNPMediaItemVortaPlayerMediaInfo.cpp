/*
 * Turns the engine's fixed-size media record into dictionaries and arrays keyed by name. Two
 * constant tables, one for video and one for audio, say which attributes exist, what they are
 * called in each of two naming schemes and how to read them. The dictionaries and the lists of
 * name pairs are both built by walking these tables, so they cannot drift apart. The functions
 * taking a whole record call the per-stream ones for each used entry.
 */
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPMediaItemVortaPlayerMediaInfo.h"

#include <algorithm>
#include <string_view>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPVortaDecoder.h"
#include "pal/foundation/StringUtils.h"

namespace VortaPlayerMediaInfo {
namespace {

// The name ends at the first zero unit, and after 128 units at the latest.
std::string codecName(const char32_t (&units)[128]) {
  const auto end = std::find(std::begin(units), std::end(units), U'\0');
  // The view carries its length, so a name that fills all 128 units needs no closing zero.
  return pal::utf8FromUtf32(std::u32string_view(units, static_cast<std::size_t>(end - std::begin(units))));
}

// Limits the engine's count to the size of its array, so the loops stay inside it. With room for
// 8, a count of -1 gives 0, 3 gives 3 and 20 gives 8.
std::size_t entries(std::int32_t count, std::size_t capacity) {
  return count <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), capacity);
}

// One row per stream attribute: its decoder name, its media attribute key and how the record holds it.
template <class Info>
struct Field {
  const char* decoderName;
  const char* attributeKey;
  // A plain function pointer: the lambdas in the tables capture nothing and convert to it, which
  // lets the tables be constexpr.
  pal::Value (*read)(const Info&);
};

// A row added here shows up in the stream dictionaries and in the name pairs with no other change.
// The order of the rows is the order of the pairs.
constexpr Field<MZPlayer::VIDEO_INFO> kVideoFields[] = {
    {ZNPVortaVideoInfoAttributeNamedCodecName, kZNPVideoInfoCodecAttributeKey,
     [](const MZPlayer::VIDEO_INFO& v) { return pal::Value(codecName(v.codecName)); }},
    {ZNPVortaVideoInfoAttributeNamedBitrate, kZNPVideoInfoBitrateAttributeKey,
     [](const MZPlayer::VIDEO_INFO& v) { return pal::Value(v.bitrate); }},
    {ZNPVortaVideoInfoAttributeNamedFPS, kZNPVideoInfoFPSAttributeKey,
     [](const MZPlayer::VIDEO_INFO& v) { return pal::Value(v.frameRate); }},
    {ZNPVortaVideoInfoAttributeNamedWidth, kZNPVideoInfoWidthAttributeKey,
     [](const MZPlayer::VIDEO_INFO& v) { return pal::Value(v.width); }},
    {ZNPVortaVideoInfoAttributeNamedHeight, kZNPVideoInfoHeightAttributeKey,
     [](const MZPlayer::VIDEO_INFO& v) { return pal::Value(v.height); }},
};

constexpr Field<MZPlayer::AUDIO_INFO> kAudioFields[] = {
    {ZNPVortaAudioInfoAttributeNamedCodecName, kZNPAudioInfoCodecAttributeKey,
     [](const MZPlayer::AUDIO_INFO& a) { return pal::Value(codecName(a.codecName)); }},
    {ZNPVortaAudioInfoAttributeNamedBitrate, kZNPAudioInfoBitrateAttributeKey,
     [](const MZPlayer::AUDIO_INFO& a) { return pal::Value(a.bitrate); }},
    {ZNPVortaAudioInfoAttributeNamedChannels, kZNPAudioInfoChannelsAttributeKey,
     [](const MZPlayer::AUDIO_INFO& a) { return pal::Value(a.channels); }},
    {ZNPVortaAudioInfoAttributeNamedSampleRate, kZNPAudioInfoSampleRateAttributeKey,
     [](const MZPlayer::AUDIO_INFO& a) { return pal::Value(a.sampleRate); }},
    {ZNPVortaAudioInfoAttributeNameBits, kZNPAudioInfoBitsAttributeKey,
     [](const MZPlayer::AUDIO_INFO& a) { return pal::Value(a.bits); }},
};

// The table is taken by reference to an array, so its length N is deduced and the loop needs no
// separate count.
template <class Info, std::size_t N>
pal::Dictionary streamAttributes(const Field<Info> (&fields)[N], const Info& info, StreamNames names) {
  pal::Dictionary attributes;
  for (const Field<Info>& field : fields) {
    // The naming scheme changes only the key, not the value. Names must be unique within a column,
    // since a repeated one would overwrite the earlier row's value.
    attributes.insert_or_assign(names == StreamNames::Decoder ? field.decoderName : field.attributeKey,
                                field.read(info));
  }
  return attributes;
}

template <class Info, std::size_t N>
NamePairs namePairs(const Field<Info> (&fields)[N]) {
  NamePairs pairs;
  for (const Field<Info>& field : fields) {
    pairs.emplace_back(field.decoderName, field.attributeKey);
  }
  return pairs;
}

}  // namespace

pal::Dictionary videoStreamAttributes(const MZPlayer::VIDEO_INFO& info, StreamNames names) {
  return streamAttributes(kVideoFields, info, names);
}

pal::Dictionary audioStreamAttributes(const MZPlayer::AUDIO_INFO& info, StreamNames names) {
  return streamAttributes(kAudioFields, info, names);
}

// Built on the first call and kept until the program ends, so callers may hold on to the
// reference. The language makes this first initialization happen once even with several threads.
const NamePairs& videoStreamNamePairs() {
  static const NamePairs pairs = namePairs(kVideoFields);
  return pairs;
}

const NamePairs& audioStreamNamePairs() {
  static const NamePairs pairs = namePairs(kAudioFields);
  return pairs;
}

// A null record gives an empty optional, while a record with no video streams gives an empty
// array; callers can tell the two apart.
std::optional<pal::Array> videoInfosForVortaPlayerMediaInfo(const MZPlayer::Media_Info* info) {
  if (!info)
    return std::nullopt;
  pal::Array videos;
  // The capacity is read from the array member itself, so it follows the record's declaration.
  const std::size_t n = entries(info->videoCount, std::size(info->videoInfos));
  videos.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    videos.emplace_back(videoStreamAttributes(info->videoInfos[i], StreamNames::MediaAttributes));
  }
  return videos;
}

// Same rules as for video, with the audio count and array.
std::optional<pal::Array> audioInfosForVortaPlayerMediaInfo(const MZPlayer::Media_Info* info) {
  if (!info)
    return std::nullopt;
  pal::Array audios;
  const std::size_t n = entries(info->audioCount, std::size(info->audioInfos));
  audios.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    audios.emplace_back(audioStreamAttributes(info->audioInfos[i], StreamNames::MediaAttributes));
  }
  return audios;
}

std::optional<pal::Dictionary> mediaInfosForVortaPlayerMediaInfo(const MZPlayer::Media_Info* info) {
  if (!info)
    return std::nullopt;
  // Both helpers return an empty optional only for a null record, which was ruled out above; the
  // dereferences rely on that. Both keys are present even when a list is empty.
  return pal::Dictionary{
      {kZNPMediaVideoInfosAttributeKey, *videoInfosForVortaPlayerMediaInfo(info)},
      {kZNPMediaAudioInfosAttributeKey, *audioInfosForVortaPlayerMediaInfo(info)},
  };
}

}  // namespace VortaPlayerMediaInfo
