// Thumbnails of the media-info query: the picture the player shows at a time of its own clock, in the
// stream's colours and turned as the player turns it.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "outside/vxengine/engine/MediaProbe.h"
#include "outside/vxengine/tests/EngineTestSupport.h"
#include "tests/support/TempDir.h"

namespace vxtest {
namespace {

using vxengine::MediaProbe;
using vxengine::MediaReport;
using vxengine::RgbaImage;
using vxengine::ThumbnailRequest;

// The number of the frame of TestMedia::numberedFrames in a thumbnail: grey 16 + 2n in limited range.
int frameNumber(const RgbaImage& image) {
  const std::size_t middle = (static_cast<std::size_t>(image.height / 2) * image.width + image.width / 2) * 4;
  const double luma = image.pixels.at(middle + 1) * 219.0 / 255.0 + 16.0;
  return static_cast<int>(std::lround((luma - 16.0) / 2.0));
}

RgbaImage thumbnailOf(const std::string& path, std::int64_t ms, bool fast, int width = 0, int height = 0) {
  RgbaImage image;
  const auto failure = MediaProbe::thumbnail(path, ms, width, height, fast, image);
  EXPECT_EQ(failure.majorError, 0) << path << " at " << ms << " ms: detail " << failure.detail;
  return image;
}

struct Case {
  const char* kind;
  std::int64_t ms;
  int exactFrame;  // the last frame starting at or before ms (25 fps)
};

void PrintTo(const Case& c, std::ostream* out) {
  *out << c.kind << " at " << c.ms << " ms";
}

int gopOf(const std::string& kind) {
  if (kind == "intra-avi")
    return 1;
  return kind == "ps" || kind == "wmv" ? 12 : kind == "long-gop-ts" ? 1000 : 25;
}

class ExactThumbnailTest : public ::testing::TestWithParam<Case> {};

// Frames start every 40 ms; a time between two frames shows the earlier one, as the player would.
TEST_P(ExactThumbnailTest, TheFrameAtOrBeforeTheTimeOnThePlayersClock) {
  const Case& c = GetParam();
  const std::string path = TestMedia::shared().numberedFrames(c.kind);
  EXPECT_EQ(frameNumber(thumbnailOf(path, c.ms, false)), c.exactFrame);
  // The fast mode gives the last key frame at or before the time: the GOP start (every 25 frames or,
  // for the program stream, 12) at or before the exact frame.
  const int gop = gopOf(c.kind);
  EXPECT_EQ(frameNumber(thumbnailOf(path, c.ms, true)), c.exactFrame / gop * gop);
}

std::vector<Case> containerCases() {
  std::vector<Case> cases = {
      Case{"mp4", 530, 13}, Case{"mp4", 3010, 75}, Case{"mkv", 530, 13}, Case{"mkv", 1500, 37},
      Case{"ts", 500, 12}, Case{"ts", 530, 13}, Case{"ts", 2990, 74}, Case{"long-gop-ts", 530, 13},
      Case{"long-gop-ts", 3010, 75},
      // Its timestamps begin at 10 s; the player's clock at 0.
      Case{"offset-mkv", 0, 0}, Case{"offset-mkv", 1010, 25},
      // The player's clock of an MP4 is the file's own: the video shows from 10 s.
      Case{"offset-mp4", 0, 0}, Case{"offset-mp4", 10750, 18}, Case{"offset-mp4", 11000, 25},
      // A time between two ticks of a 1/25 s time base shows the earlier frame.
      Case{"intra-avi", 750, 18}, Case{"intra-avi", 1999, 49},
      // An ASF seek may land on a key frame well before the time (GOP 12).
      Case{"wmv", 771, 19}, Case{"wmv", 2520, 63}};
  // A seek in a program stream leaves the timestamps of the frames after it off until the next pack
  // that carries one; over the whole clip, including the frames past the duration the container
  // claims (3.56 s: it counts to the last timestamp a pack carries, ten frames before the end).
  for (std::int64_t ms = 0; ms < 4000; ms += 250)
    cases.push_back(Case{"ps", ms, static_cast<int>(ms / 40)});
  cases.push_back(Case{"ps", 3999, 99});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Containers,
                         ExactThumbnailTest,
                         ::testing::ValuesIn(containerCases()),
                         [](const auto& info) {
                           std::string name =
                               std::string(info.param.kind) + "_" + std::to_string(info.param.ms);
                           for (char& ch : name) {
                             if (ch == '-')
                               ch = '_';
                           }
                           return name;
                         });

// The table's frame numbers are the frames FFmpeg decodes when it reads the program stream from its
// start: frame n at 40n ms of the container's clock.
TEST(ThumbnailTest, TheProgramStreamReadFromItsStartHasFrameNAt40nMs) {
  const std::string path = TestMedia::shared().numberedFrames("ps");
  AVFormatContext* raw = nullptr;
  ASSERT_EQ(avformat_open_input(&raw, path.c_str(), nullptr, nullptr), 0);
  std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> format(
      raw, [](AVFormatContext* c) { avformat_close_input(&c); });
  ASSERT_GE(avformat_find_stream_info(raw, nullptr), 0);
  const AVCodec* codec = nullptr;
  const int index = av_find_best_stream(raw, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  ASSERT_GE(index, 0);
  const AVStream* stream = raw->streams[index];
  std::unique_ptr<AVCodecContext, void (*)(AVCodecContext*)> decoder(
      avcodec_alloc_context3(codec), [](AVCodecContext* c) { avcodec_free_context(&c); });
  ASSERT_GE(avcodec_parameters_to_context(decoder.get(), stream->codecpar), 0);
  decoder->pkt_timebase = stream->time_base;
  ASSERT_EQ(avcodec_open2(decoder.get(), codec, nullptr), 0);

  std::vector<std::pair<std::int64_t, int>> frames;  // (ms on the container's clock, luma number)
  std::unique_ptr<AVPacket, void (*)(AVPacket*)> packet(av_packet_alloc(),
                                                        [](AVPacket* p) { av_packet_free(&p); });
  std::unique_ptr<AVFrame, void (*)(AVFrame*)> frame(av_frame_alloc(), [](AVFrame* f) { av_frame_free(&f); });
  auto receive = [&] {
    while (avcodec_receive_frame(decoder.get(), frame.get()) == 0) {
      // The last frame, drained at the end, has no timestamp: it follows the one before, as FFmpeg's
      // command-line tool labels it.
      const std::int64_t ms = frame->best_effort_timestamp == AV_NOPTS_VALUE && !frames.empty()
                                  ? frames.back().first + 40
                                  : av_rescale_q(frame->best_effort_timestamp, stream->time_base, {1, 1000}) -
                                        raw->start_time / 1000;
      const int luma = frame->data[0][frame->linesize[0] * (frame->height / 2) + frame->width / 2];
      frames.emplace_back(ms, (luma - 16) / 2);
      av_frame_unref(frame.get());
    }
  };
  while (av_read_frame(raw, packet.get()) >= 0) {
    if (packet->stream_index == index)
      avcodec_send_packet(decoder.get(), packet.get());
    av_packet_unref(packet.get());
    receive();
  }
  avcodec_send_packet(decoder.get(), nullptr);
  receive();

  ASSERT_EQ(frames.size(), 100u);
  for (std::size_t n = 0; n < frames.size(); ++n) {
    EXPECT_EQ(frames[n].first, static_cast<std::int64_t>(n) * 40) << "frame " << n;
    EXPECT_EQ(frames[n].second, static_cast<int>(n));
  }
}

// Every frame of the program stream, asked at its first and its last millisecond: a label half a frame
// or a frame off shows at one of the two.
TEST(ThumbnailTest, EveryFrameOfTheProgramStreamAtItsBounds) {
  const std::string path = TestMedia::shared().numberedFrames("ps");
  for (int n = 0; n < 100; ++n) {
    for (const std::int64_t ms : {n * 40, n * 40 + 39}) {
      SCOPED_TRACE("at " + std::to_string(ms) + " ms");
      EXPECT_EQ(frameNumber(thumbnailOf(path, ms, false)), n);
    }
  }
}

TEST(ThumbnailTest, BT709VideoKeepsItsColours) {
  const std::string path = TestMedia::shared().solidBt709();
  const RgbaImage image = thumbnailOf(path, 500, false);
  ASSERT_EQ(image.width, 64);
  const std::uint8_t* centre = &image.pixels.at((24 * 64 + 32) * 4);
  // FFmpeg's own BT.709 conversion of the same frame (the encoded YUV is already a step or two off the
  // RGB it was made from); read with BT.601 it would be about (44, 214, 65).
  testsupport::TempDir dir("thumbnail-colour");
  const std::string reference = (dir / "frame.rgb").string();
  runFFmpeg({"-i", path, "-frames:v", "1", "-vf", "scale=in_color_matrix=bt709:in_range=tv", "-f", "rawvideo",
             "-pix_fmt", "rgb24", reference});
  const std::string want = testsupport::readFile(reference);
  ASSERT_GE(want.size(), 3u);
  for (int c = 0; c < 3; ++c)
    EXPECT_NEAR(centre[c], static_cast<std::uint8_t>(want[c]), 3) << "component " << c;
  EXPECT_NEAR(centre[1], 192, 6);
  EXPECT_EQ(centre[3], 255);
}

// Which of red and blue a pixel is.
char colourAt(const std::uint8_t* pixels, int width, int x, int y) {
  const std::uint8_t* p = pixels + (static_cast<std::size_t>(y) * width + x) * 4;
  return p[2] > p[0] ? 'b' : 'r';
}

TEST(ThumbnailTest, ARotatedVideoIsTurnedAsFFmpegTurnsItAndReportsItsRotation) {
  TestMedia& media = TestMedia::shared();
  const std::string path = media.rotated();
  // FFmpeg's own picture of the first frame, turned by its display matrix.
  testsupport::TempDir dir("thumbnail-reference");
  const std::string reference = (dir / "frame.rgba").string();
  runFFmpeg({"-i", path, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgba", reference});
  const std::string expected = testsupport::readFile(reference);
  ASSERT_EQ(expected.size(), 48u * 64u * 4u);

  const RgbaImage image = thumbnailOf(path, 0, false);
  ASSERT_EQ(image.width, 48);
  ASSERT_EQ(image.height, 64);
  const auto* want = reinterpret_cast<const std::uint8_t*>(expected.data());
  for (int y : {8, 56}) {
    for (int x : {8, 40}) {
      SCOPED_TRACE("pixel " + std::to_string(x) + "," + std::to_string(y));
      EXPECT_EQ(colourAt(image.pixels.data(), 48, x, y), colourAt(want, 48, x, y));
    }
  }
  // A requested width keeps the turned picture's aspect ratio.
  const RgbaImage small = thumbnailOf(path, 0, false, 24, 0);
  EXPECT_EQ(small.width, 24);
  EXPECT_EQ(small.height, 32);

  auto report = std::make_unique<MediaReport>();
  ASSERT_EQ(MediaProbe::describe(path, true, nullptr, *report).majorError, 0);
  EXPECT_EQ(report->rotation, 90);
  EXPECT_EQ(report->info.videoInfos[0].width, 64);  // the record keeps the coded size
}

TEST(ThumbnailTest, OneReadingGivesTheRecordAndTheThumbnail) {
  auto report = std::make_unique<MediaReport>();
  const ThumbnailRequest request{1010, 0, 0, false};
  ASSERT_EQ(
      MediaProbe::describe(TestMedia::shared().numberedFrames("mkv"), false, &request, *report).majorError,
      0);
  EXPECT_EQ(report->info.videoCount, 1);
  EXPECT_NEAR(report->durationMs, 4000, 50);
  ASSERT_TRUE(report->thumbnail);
  EXPECT_EQ(report->thumbnail->width, 64);
  EXPECT_EQ(report->thumbnail->height, 48);
  EXPECT_EQ(frameNumber(*report->thumbnail), 25);
}

class RotatedPlayerTest : public PlayerTestBase {};

TEST_F(RotatedPlayerTest, ThePlayerReportsTheTurnedSize) {
  openPrepared(media.rotated());
  std::int32_t w = 0, h = 0;
  ASSERT_EQ(player->GetVideoSize(&w, &h), MZC::MZ_OK);
  EXPECT_EQ(w, 48);
  EXPECT_EQ(h, 64);
}

}  // namespace
}  // namespace vxtest
