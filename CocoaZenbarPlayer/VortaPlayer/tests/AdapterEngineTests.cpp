// The engine adapter against the real engine, playing media that ffmpeg makes for the test process.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "pal/foundation/StringUtils.h"

namespace {

constexpr auto kDeadline = std::chrono::seconds(60);

class AdapterEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    adapter = MZRVortaPlayerAdapter::make(nullptr);
    ASSERT_NE(adapter, nullptr);
    token = adapter->addObserver("status", pal::KeyValueObservingOptionNew,
                                 [this](pal::Object&, const std::string&, const pal::KeyValueChange& change) {
                                   std::lock_guard lock(mutex);
                                   preparedSinceOpen = preparedSinceOpen || change.newValue.intValue() == 3;
                                   changed.notify_all();
                                 });
    completeToken = adapter->addObserver(
        "playDidComplete", pal::KeyValueObservingOptionNew,
        [this](pal::Object&, const std::string&, const pal::KeyValueChange&) { changed.notify_all(); });
  }
  bool waitUntil(const std::function<bool()>& condition) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, kDeadline, condition);
  }
  void openPrepared(const std::string& path) {
    {
      std::lock_guard lock(mutex);
      preparedSinceOpen = false;
    }
    adapter->open(pal::utf8FromUtf32(vxtest::TestMedia::openURL(path)));
    ASSERT_TRUE(waitUntil([&] { return preparedSinceOpen; }));
  }

  vxtest::TestMedia& media = vxtest::TestMedia::shared();
  pal::Ref<MZRVortaPlayerAdapter> adapter;
  std::mutex mutex;
  std::condition_variable changed;
  bool preparedSinceOpen = false;
  pal::ObservationToken token, completeToken;
};

TEST_F(AdapterEngineTest, MediaInfosOnlyOncePrepared) {
  EXPECT_FALSE(adapter->mediaInfos().has_value());
  openPrepared(media.mp4());
  auto infos = adapter->mediaInfos();
  ASSERT_TRUE(infos.has_value());
  ASSERT_EQ((*infos)["videoInfos"].asArray()->size(), 1u);
  EXPECT_EQ((*infos)["videoInfos"].asArray()->at(0)["videoWidth"].intValue(), 160);
  EXPECT_EQ((*infos)["audioInfos"].asArray()->size(), 1u);
  EXPECT_GT(adapter->duration(), 1500);
}

TEST_F(AdapterEngineTest, PlaysToTheEndAndAnOpenClearsCompletion) {
  openPrepared(media.mp4());
  adapter->setVolume(0.5f);
  adapter->play();
  ASSERT_TRUE(waitUntil([&] { return adapter->playDidComplete(); }));
  EXPECT_EQ(adapter->currentTime(), adapter->duration());
  adapter->open(pal::utf8FromUtf32(vxtest::TestMedia::openURL(media.mp4())));
  EXPECT_FALSE(adapter->playDidComplete());
}

TEST_F(AdapterEngineTest, MissingFileBecomesTheError) {
  adapter->open(pal::utf8FromUtf32(vxtest::TestMedia::openURL(media.missing())));
  ASSERT_TRUE(waitUntil([&] { return adapter->error() != nullptr; }));
  EXPECT_EQ(adapter->error()->code(), 1002);
}

TEST_F(AdapterEngineTest, CaptureOfVideoAndOfAudioOnly) {
  openPrepared(media.mp4());
  pal::Ref<pal::Image> image;
  bool answered = false;
  adapter->captureWithCompletionHandle([&](const pal::Ref<pal::Image>& i) {
    std::lock_guard lock(mutex);
    image = i;
    answered = true;
    changed.notify_all();
  });
  ASSERT_TRUE(waitUntil([&] { return answered; }));
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->width(), 160);
  EXPECT_EQ(image->height(), 120);

  openPrepared(media.audioOnly());
  bool nilAtOnce = false;
  adapter->captureWithCompletionHandle([&](const pal::Ref<pal::Image>& i) { nilAtOnce = i == nullptr; });
  EXPECT_TRUE(nilAtOnce);
}

}  // namespace
