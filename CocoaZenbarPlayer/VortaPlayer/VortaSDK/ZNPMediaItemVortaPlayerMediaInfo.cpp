#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPMediaItemVortaPlayerMediaInfo.h"

#include <algorithm>
#include <string_view>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "pal/foundation/StringUtils.h"

namespace VortaPlayerMediaInfo {
namespace {

// The name ends at the first zero unit, and after 128 units at the latest.
std::string codecName(const char32_t (&units)[128]) {
  const auto end = std::find(std::begin(units), std::end(units), U'\0');
  return pal::utf8FromUtf32(std::u32string_view(units, static_cast<std::size_t>(end - std::begin(units))));
}

std::size_t entries(std::int32_t count, std::size_t capacity) {
  return count <= 0 ? 0 : std::min<std::size_t>(static_cast<std::size_t>(count), capacity);
}

}  // namespace

std::optional<pal::Array> videoInfosForVortaPlayerMediaInfo(const MZPlayer::Media_Info* info) {
  if (!info)
    return std::nullopt;
  pal::Array videos;
  const std::size_t n = entries(info->videoCount, std::size(info->videoInfos));
  videos.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const MZPlayer::VIDEO_INFO& v = info->videoInfos[i];
    videos.emplace_back(pal::Dictionary{
        {kZNPVideoInfoCodecAttributeKey, codecName(v.codecName)},
        {kZNPVideoInfoBitrateAttributeKey, v.bitrate},
        {kZNPVideoInfoFPSAttributeKey, v.frameRate},
        {kZNPVideoInfoWidthAttributeKey, v.width},
        {kZNPVideoInfoHeightAttributeKey, v.height},
    });
  }
  return videos;
}

std::optional<pal::Array> audioInfosForVortaPlayerMediaInfo(const MZPlayer::Media_Info* info) {
  if (!info)
    return std::nullopt;
  pal::Array audios;
  const std::size_t n = entries(info->audioCount, std::size(info->audioInfos));
  audios.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    const MZPlayer::AUDIO_INFO& a = info->audioInfos[i];
    audios.emplace_back(pal::Dictionary{
        {kZNPAudioInfoCodecAttributeKey, codecName(a.codecName)},
        {kZNPAudioInfoBitrateAttributeKey, a.bitrate},
        {kZNPAudioInfoChannelsAttributeKey, a.channels},
        {kZNPAudioInfoSampleRateAttributeKey, a.sampleRate},
        {kZNPAudioInfoBitsAttributeKey, a.bits},
    });
  }
  return audios;
}

std::optional<pal::Dictionary> mediaInfosForVortaPlayerMediaInfo(const MZPlayer::Media_Info* info) {
  if (!info)
    return std::nullopt;
  return pal::Dictionary{
      {kZNPMediaVideoInfosAttributeKey, *videoInfosForVortaPlayerMediaInfo(info)},
      {kZNPMediaAudioInfosAttributeKey, *audioInfosForVortaPlayerMediaInfo(info)},
  };
}

}  // namespace VortaPlayerMediaInfo
