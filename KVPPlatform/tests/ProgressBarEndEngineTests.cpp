// The control bar's progress at the end of a file, on the real engine with a two-second clip, in each play
// mode: sequential play keeps the finished file's duration and its end; repeat-one takes the bar back to
// the start, and repeat-list and shuffle (one entry) play the file again with its duration shown. The bar
// never stays without a duration.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "KVPPlatform/GUIs/Main/KVPMainWindowContentViewController.h"
#include "KVPPlatform/GUIs/Main/KVPMainWindowController.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlFieldView.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlFieldViewController.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlLayout.h"
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlSlider.h"
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerMainViewController.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "pal/dispatch/RunLoop.h"

namespace {

bool runMainLoopUntil(const std::function<bool()>& condition,
                      std::chrono::seconds timeout = std::chrono::seconds(30)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) {
      return false;
    }
    if (!pal::RunLoop::main().runOnce()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  return true;
}

struct BarTimes {
  std::int64_t time = -1;
  std::int64_t duration = -1;
};

class ProgressBarEnd : public ::testing::TestWithParam<unsigned> {
 protected:
  ProgressBarEnd() {
    if (const auto index = PlaylistStorage::indexFilePath()) {
      std::filesystem::remove(*index);
    }
    KVPPStorageManager::shared()->setPreferenceValue(false, KVPPreferenceIncognitoState);
  }

  KVPPlayerSliderControlView* bar() {
    auto scene = std::dynamic_pointer_cast<KVPPlayerMainViewController>(content->contentViewController());
    if (!scene || !scene->controlFieldViewController()) {
      return nullptr;
    }
    const auto& elements = scene->controlFieldViewController()->fieldView()->layout()->elements();
    auto found = elements.find("KVPPlayerControlSlider");
    if (found == elements.end()) {
      return nullptr;
    }
    auto slider = std::dynamic_pointer_cast<KVPPlayerControlSlider>(found->second);
    return slider ? &slider->sliderControlView() : nullptr;
  }
  BarTimes times() {
    auto* view = bar();
    return view ? BarTimes{view->currentPlayTime(), view->duration()} : BarTimes{};
  }

  pal::Ref<KVPMainWindowController> controller = KVPMainWindowController::init();
  pal::Ref<KVPMainWindowContentViewController> content = controller->contentViewController();
};

}  // namespace

TEST_P(ProgressBarEnd, TheBarKeepsADurationAfterTheFileEnds) {
  const unsigned mode = GetParam();
  const std::string media = vxtest::TestMedia::shared().mp4();  // 2 s
  controller->showWindow();
  content->playerManager()->setPlayMode(mode);
  controller->openFile(pal::URL::fileURLWithPath(media, false));
  ASSERT_TRUE(runMainLoopUntil([&] { return times().duration > 1500 && times().time > 0; }))
      << times().time << "/" << times().duration;
  const std::int64_t duration = times().duration;

  // Six seconds: the end, and for the repeating modes the next round well under way.
  std::vector<std::pair<std::int64_t, std::int64_t>> seen;
  bool wrapped = false;
  std::int64_t latest = 0;
  std::int64_t afterWrap = 0;
  runMainLoopUntil(
      [&] {
        const auto now = times();
        if (seen.empty() || seen.back() != std::make_pair(now.time, now.duration)) {
          seen.emplace_back(now.time, now.duration);
        }
        if (wrapped && now.duration == duration) {
          afterWrap = std::max(afterWrap, now.time);
        }
        wrapped = wrapped || (latest > duration - 1000 && now.time < 500);
        latest = std::max(latest, now.time);
        return false;
      },
      std::chrono::seconds(6));
  std::string trace;
  for (const auto& [time, total] : seen) {
    trace += std::to_string(time) + "/" + std::to_string(total) + " ";
  }
  const auto last = times();
  EXPECT_EQ(last.duration, duration) << trace;
  if (mode == 0) {
    // Nothing follows the last entry: the bar stays at the end of the file it played.
    EXPECT_GE(last.time, duration - 500) << trace;
    EXPECT_FALSE(wrapped) << trace;
    return;
  }
  // Repeat-one seeks to the start; repeat-list and shuffle load the one entry again.
  EXPECT_TRUE(wrapped) << trace;
  if (mode >= 2) {
    EXPECT_GT(afterWrap, 500) << "the file plays again with its duration shown: " << trace;
  }
}

INSTANTIATE_TEST_SUITE_P(PlayModes, ProgressBarEnd, ::testing::Values(0u, 1u, 2u, 3u));
