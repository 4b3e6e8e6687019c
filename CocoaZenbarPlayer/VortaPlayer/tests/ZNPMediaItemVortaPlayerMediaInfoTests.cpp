// The engine's stream record turned into media attributes.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPMediaItemVortaPlayerMediaInfo.h"

namespace {

using namespace VortaPlayerMediaInfo;

// Fills engine stream records by hand and checks the dictionaries built from them, under both the
// media attribute names and the decoder names. record() supplies a full record with chosen counts,
// and a test then alters single fields before converting it. setName clears the whole fixed array
// before copying, so no tail of an earlier, longer name survives. The copy has no bounds check: a
// name may have at most 128 characters, and one of exactly 128 would leave no terminator.
void setName(char32_t (&dst)[128], std::u32string_view name) {
  std::fill(std::begin(dst), std::end(dst), U'\0');
  std::copy(name.begin(), name.end(), dst);
}

// All 4 video and 16 audio slots are filled whatever the counts say, and the counts are stored
// unchecked, so a test can ask for impossible ones. Bitrate and width of a video slot and the
// channels of an audio slot depend on its index, which lets a test tell which slot an entry came
// from.
std::unique_ptr<MZPlayer::Media_Info> record(std::int32_t videos, std::int32_t audios) {
  auto info = std::make_unique<MZPlayer::Media_Info>();
  for (int i = 0; i < 4; ++i) {
    info->videoInfos[i] = {{}, 1000 + i, 25, 1920 - i, 1080};
    setName(info->videoInfos[i].codecName, i == 0 ? U"h264" : U"hevc");
  }
  for (int i = 0; i < 16; ++i) {
    info->audioInfos[i] = {{}, 128000, 2 + i, 48000, 16};
    setName(info->audioInfos[i].codecName, U"aac");
  }
  info->videoCount = videos;
  info->audioCount = audios;
  return info;
}

TEST(ZNPMediaItemVortaPlayerMediaInfoTest, NullRecordGivesNothing) {
  // A null record yields no result at all, which differs from the empty lists that a record with
  // zero counts gives.
  EXPECT_FALSE(mediaInfosForVortaPlayerMediaInfo(nullptr));
  EXPECT_FALSE(videoInfosForVortaPlayerMediaInfo(nullptr));
  EXPECT_FALSE(audioInfosForVortaPlayerMediaInfo(nullptr));
}

TEST(ZNPMediaItemVortaPlayerMediaInfoTest, EntriesInRecordOrderWithEveryKey) {
  auto info = record(1, 2);
  auto media = mediaInfosForVortaPlayerMediaInfo(info.get());
  ASSERT_TRUE(media);
  ASSERT_EQ(media->size(), 2u);
  const pal::Array& videos = *media->at("videoInfos").asArray();
  const pal::Array& audios = *media->at("audioInfos").asArray();
  ASSERT_EQ(videos.size(), 1u);
  ASSERT_EQ(audios.size(), 2u);
  const pal::Dictionary& v = *videos[0].asDictionary();
  // The size check together with the five lookups below rules out any extra key.
  EXPECT_EQ(v.size(), 5u);
  EXPECT_EQ(*v.at("videoCodec").asString(), "h264");
  EXPECT_EQ(v.at("videoBitrate").asInteger(), 1000);
  EXPECT_EQ(v.at("videoFPS").asInteger(), 25);
  EXPECT_EQ(v.at("videoWidth").asInteger(), 1920);
  EXPECT_EQ(v.at("videoHeight").asInteger(), 1080);
  for (int i = 0; i < 2; ++i) {
    const pal::Dictionary& a = *audios[i].asDictionary();
    EXPECT_EQ(a.size(), 5u);
    EXPECT_EQ(*a.at("audioCodec").asString(), "aac");
    EXPECT_EQ(a.at("audioBitrate").asInteger(), 128000);
    // Slot 0 has 2 channels and slot 1 has 3, so this fails if the entries change order.
    EXPECT_EQ(a.at("audioChannels").asInteger(), 2 + i);
    EXPECT_EQ(a.at("audioSampleRate").asInteger(), 48000);
    EXPECT_EQ(a.at("audioBits").asInteger(), 16);
  }
}

TEST(ZNPMediaItemVortaPlayerMediaInfoTest, CountsAreLimitedToTheRecord) {
  struct Case {
    std::int32_t videos, audios;
    std::size_t expectVideos, expectAudios;
  };
  // Counts above the array sizes are cut to them, 7 to 4 and 40 to 16, and negative ones become 0.
  // The pair 4 and 16 checks that exactly full arrays lose nothing.
  for (const Case& c : {Case{7, 40, 4, 16}, Case{-3, 0, 0, 0}, Case{4, 16, 4, 16}, Case{0, -1, 0, 0}}) {
    auto info = record(c.videos, c.audios);
    auto media = mediaInfosForVortaPlayerMediaInfo(info.get());
    ASSERT_TRUE(media);
    // The key has to exist even for a count of zero, where it holds an empty list.
    EXPECT_EQ(media->at("videoInfos").asArray()->size(), c.expectVideos);
    EXPECT_EQ(media->at("audioInfos").asArray()->size(), c.expectAudios);
  }
  auto info = record(4, 0);
  auto videos = videoInfosForVortaPlayerMediaInfo(info.get());
  EXPECT_EQ(*(*videos)[3].asDictionary()->at("videoCodec").asString(), "hevc");
  // Slot 3 was given the width 1920 - 3 = 1917, so the last slot is really read and not a repeat
  // of an earlier one.
  EXPECT_EQ((*videos)[3].asDictionary()->at("videoWidth").asInteger(), 1917);
}

TEST(ZNPMediaItemVortaPlayerMediaInfoTest, CodecNames) {
  auto info = record(1, 1);
  // With all 128 characters set there is no terminator, so the conversion has to stop at the end
  // of the array instead of reading into the next field.
  std::fill(std::begin(info->videoInfos[0].codecName), std::end(info->videoInfos[0].codecName), U'x');
  setName(info->audioInfos[0].codecName, U"\U0001F3B5opus");
  auto videos = videoInfosForVortaPlayerMediaInfo(info.get());
  EXPECT_EQ(*(*videos)[0].asDictionary()->at("videoCodec").asString(), std::string(128, 'x'));
  auto audios = audioInfosForVortaPlayerMediaInfo(info.get());
  EXPECT_EQ(*(*audios)[0].asDictionary()->at("audioCodec").asString(), "\xF0\x9F\x8E\xB5opus");
  setName(info->audioInfos[0].codecName, U"");
  audios = audioInfosForVortaPlayerMediaInfo(info.get());
  EXPECT_EQ(*(*audios)[0].asDictionary()->at("audioCodec").asString(), "");
}

// The decoder answers with its own names; renamed with the pairs, a stream is the media item's dictionary.
TEST(ZNPMediaItemVortaPlayerMediaInfoTest, DecoderNamesRenameToTheMediaAttributes) {
  auto info = record(1, 1);
  const pal::Dictionary video = videoStreamAttributes(info->videoInfos[0], StreamNames::Decoder);
  const pal::Dictionary audio = audioStreamAttributes(info->audioInfos[0], StreamNames::Decoder);
  // Names come out in the dictionary's iteration order, and the expected lists below, written
  // alphabetically, depend on it.
  auto keys = [](const pal::Dictionary& d) {
    std::vector<std::string> names;
    for (const auto& entry : d) {
      names.push_back(entry.first);
    }
    return names;
  };
  EXPECT_EQ(keys(video), (std::vector<std::string>{"videoBitrate", "videoCodecName", "videoFPS", "videoHeight",
                                                   "videoWidth"}));
  EXPECT_EQ(keys(audio), (std::vector<std::string>{"audioBitrate", "audioBits", "audioChannels",
                                                   "audioCodecName", "audioSampleRate"}));
  EXPECT_EQ(*video.at("videoCodecName").asString(), "h264");
  // Each pair maps a decoder name to a media attribute key. The result holds only keys named by a
  // pair, so a stream attribute without a pair makes the comparison below fail.
  auto renamed = [](const pal::Dictionary& from, const NamePairs& pairs) {
    pal::Dictionary to;
    for (const auto& [name, key] : pairs) {
      to.insert_or_assign(key, from.at(name));
    }
    return to;
  };
  // Whole dictionaries are compared, so values must match as well as keys: "h264" under
  // videoCodecName has to end up under videoCodec.
  EXPECT_EQ(renamed(video, videoStreamNamePairs()),
            videoStreamAttributes(info->videoInfos[0], StreamNames::MediaAttributes));
  EXPECT_EQ(renamed(audio, audioStreamNamePairs()),
            audioStreamAttributes(info->audioInfos[0], StreamNames::MediaAttributes));
}

}  // namespace
