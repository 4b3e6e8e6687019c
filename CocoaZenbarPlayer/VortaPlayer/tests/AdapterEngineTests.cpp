// The engine adapter against the real engine, playing media that ffmpeg makes for the test process.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRVortaPlayerAdapter.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "pal/foundation/StringUtils.h"
#include "pal/ui/VideoView.h"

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

// What the render test shares between its threads, and a video view that says when it goes.
struct RenderRound {
  std::mutex mutex;
  std::condition_variable changed;
  bool prepared = false;
  bool armed = false;
  bool gone = false;
  bool viewFreed = false;
  std::uint64_t frames = 0;
  pal::Ref<MZRVortaPlayerAdapter> adapter;
  // Frames finished after the view went, over every round.
  std::shared_ptr<std::atomic<std::uint64_t>> late;
};

class WatchedVideoView : public pal::VideoView {
 public:
  WatchedVideoView(pal::Rect frame, std::shared_ptr<RenderRound> round)
      : pal::VideoView(frame), round_(std::move(round)) {}
  ~WatchedVideoView() override {
    std::lock_guard lock(round_->mutex);
    round_->viewFreed = true;
    round_->changed.notify_all();
  }

 private:
  std::shared_ptr<RenderRound> round_;
};

// The adapter's last reference can go on the engine's thread (its event handler holds it while an event is
// handed on). Each round plays into a video view that only the adapter keeps, and lets the adapter go from
// inside one of its own events while frames are being drawn; the renderer must be done with the view before
// the adapter lets it go. A frame finished after the view went is counted; under the address sanitizer any
// touch of the freed view fails the round.
TEST(AdapterVideoEngineTest, GoingFromItsOwnEventWhileFramesAreDrawnLeavesTheViewAlone) {
  constexpr int kRounds = 20;
  constexpr std::uint64_t kFramesBeforeGoing = 3;
  vxtest::TestMedia& media = vxtest::TestMedia::shared();
  auto late = std::make_shared<std::atomic<std::uint64_t>>(0);
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    auto shared = std::make_shared<RenderRound>();
    shared->late = late;
    // A large view, read back on the renderer's thread after each frame: the renderer then spends most of
    // its time inside the view, so a view freed under it is touched at once.
    auto view = std::make_shared<WatchedVideoView>(pal::Rect(0, 0, 1920, 1080), shared);
    view->setFrameHandler([shared](pal::VideoView& drawn) {
      {
        std::lock_guard lock(shared->mutex);
        if (shared->viewFreed) {
          ++*shared->late;
          return;
        }
      }
      const bool read = drawn.currentFrame().has_value();
      std::lock_guard lock(shared->mutex);
      shared->frames += read ? 1 : 0;
      shared->changed.notify_all();
    });
    auto adapter = MZRVortaPlayerAdapter::make(view);
    ASSERT_NE(adapter, nullptr);
    view.reset();  // the adapter holds the view's only reference from here on
    // On the engine's thread: once armed, the adapter goes when the event that brought the change (a
    // position while playing, or a status) has been handed on.
    auto goWhenArmed = [shared] {
      if (shared->armed && !shared->gone) {
        shared->adapter.reset();
        shared->gone = true;
        shared->changed.notify_all();
      }
    };
    pal::ObservationToken status = adapter->addObserver(
        "status", pal::KeyValueObservingOptionNew,
        [shared, goWhenArmed](pal::Object&, const std::string&, const pal::KeyValueChange& change) {
          std::lock_guard lock(shared->mutex);
          shared->prepared = shared->prepared || change.newValue.intValue() == 3;
          shared->changed.notify_all();
          goWhenArmed();
        });
    pal::ObservationToken time = adapter->addObserver(
        "currentTime", pal::KeyValueObservingOptionNew,
        [shared, goWhenArmed](pal::Object&, const std::string&, const pal::KeyValueChange&) {
          std::lock_guard lock(shared->mutex);
          goWhenArmed();
        });
    const std::string url = pal::utf8FromUtf32(vxtest::TestMedia::openURL(media.longMp4()));
    adapter->open(url);
    std::unique_lock lock(shared->mutex);
    ASSERT_TRUE(shared->changed.wait_for(lock, kDeadline, [&] { return shared->prepared; }));
    lock.unlock();
    adapter->play();
    lock.lock();
    ASSERT_TRUE(
        shared->changed.wait_for(lock, kDeadline, [&] { return shared->frames >= kFramesBeforeGoing; }));
    shared->adapter = adapter;
    shared->armed = true;
    lock.unlock();
    // A slow machine may have played the media to its end meanwhile: opening it again brings the events.
    if (adapter->playDidComplete()) {
      adapter->open(url);
    }
    adapter.reset();
    lock.lock();
    ASSERT_TRUE(shared->changed.wait_for(lock, kDeadline, [&] { return shared->gone && shared->viewFreed; }));
  }
  EXPECT_EQ(late->load(), 0u);
}

}  // namespace
