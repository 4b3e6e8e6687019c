// The decoder against the real engine with media that ffmpeg makes for the test process.

#include <gtest/gtest.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/ZNPVortaDecoder.h"
#include "outside/vxengine/tests/TestMedia.h"

namespace {

// Asks the decoder about real files on disk and checks stream attributes, thumbnail size and error
// codes. The fixture starts the engine before each test, because the decoder opens no player and
// relies on an engine that is already running. Most tests use the blocking forms; the sized
// thumbnail goes through the request form, whose handler runs on the decode queue and hands its
// answer back under a mutex.
class DecoderEngineTest : public ::testing::Test {
 protected:
  void SetUp() override { MZRVortaPlayerAdapter::initialize(); }
  vxtest::TestMedia& media = vxtest::TestMedia::shared();
  pal::Ref<ZNPVortaDecoder> decoder = std::make_shared<ZNPVortaDecoder>();
};

TEST_F(DecoderEngineTest, MediaInfoOfAVideo) {
  pal::Ref<pal::Error> error;
  // Mask 7 is 1 + 2 + 4: duration, video streams and audio streams.
  auto info = decoder->mediaInfoAtFilePath(media.mkv(), 7, &error);
  ASSERT_TRUE(info.has_value()) << (error ? error->description() : "");
  EXPECT_GT((*info)["duration"].intValue(), 1500);
  ASSERT_EQ((*info)["videoInfos"].asArray()->size(), 1u);
  EXPECT_EQ((*info)["videoInfos"].asArray()->at(0)["videoCodecName"].stringValue(), "h264");
  EXPECT_EQ((*info)["audioInfos"].asArray()->size(), 2u);
}

TEST_F(DecoderEngineTest, ThumbnailOfTheSizeAsked) {
  pal::Ref<pal::Image> image;
  pal::Ref<pal::Error> error;
  std::mutex mutex;
  std::condition_variable done;
  bool answered = false;
  // The fractional width 79.5 comes back as an image 80 pixels wide.
  decoder->requestThumbnailAtPath(media.mp4(), pal::Size{79.5, 60}, 1000, [&](const auto& i, const auto& e) {
    std::lock_guard lock(mutex);
    image = i;
    error = e;
    answered = true;
    done.notify_all();
  });
  std::unique_lock lock(mutex);
  // The predicate also covers an answer that arrives before the wait begins.
  ASSERT_TRUE(done.wait_for(lock, std::chrono::seconds(60), [&] { return answered; }));
  ASSERT_NE(image, nullptr) << (error ? error->description() : "");
  EXPECT_EQ(image->width(), 80);
  EXPECT_EQ(image->height(), 60);
}

TEST_F(DecoderEngineTest, NoThumbnailForAudioOnlyOrRandomBytes) {
  // Both files exist, so the failure is -102 (no answer from the engine) and not -100 (no file).
  for (const auto& path : {media.audioOnly(), media.randomBytes()}) {
    pal::Ref<pal::Error> error;
    EXPECT_EQ(decoder->thumbnailAtFilePath(path, &error), nullptr) << path;
    ASSERT_NE(error, nullptr) << path;
    EXPECT_EQ(error->code(), -102);
  }
}

TEST_F(DecoderEngineTest, AFileNameThatIsNotUtf8ReachesTheReaderByteForByte) {
  // Latin-1 and a cut UTF-8 sequence, as names copied from older systems have them.
  for (const std::string& name : {std::string("\xE9t\xE9.mp4"), std::string("cut \xE2\x82 name.mp4")}) {
    const std::filesystem::path path = std::filesystem::path(media.folder()) / name;
    // Overwriting lets the copy succeed when the media folder already holds a file of that name;
    // without it copy_file would throw.
    std::filesystem::copy_file(media.mp4(), path, std::filesystem::copy_options::overwrite_existing);
    pal::Ref<pal::Error> error;
    auto info = decoder->mediaInfoAtFilePath(path.string(), 7, &error);
    ASSERT_TRUE(info.has_value()) << (error ? error->description() : "");
    EXPECT_GT((*info)["duration"].intValue(), 1500);
    EXPECT_NE(decoder->thumbnailAtFilePath(path.string(), &error), nullptr)
        << (error ? error->description() : "");
  }
}

}  // namespace
