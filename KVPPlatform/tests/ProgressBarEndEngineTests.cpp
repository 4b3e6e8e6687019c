// The control bar's progress at the end of a file, on the real engine with a two-second clip, in each play
// mode: sequential play keeps the finished file's duration and its end; repeat-one, repeat-list and
// shuffle (one entry) play the file again from the start with its duration shown. The bar never stays
// without a duration.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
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
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "pal/dispatch/RunLoop.h"

namespace {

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
  ASSERT_TRUE(platformtest::runMainLoopUntil([&] { return times().duration > 1500 && times().time > 0; }))
      << times().time << "/" << times().duration;
  const std::int64_t duration = times().duration;

  // What the bar showed, change by change, until the mode's end is seen (or ten seconds have passed).
  std::vector<BarTimes> seen;
  bool reachedTheEnd = false;
  bool wrapped = false;              // back at the start after the end
  std::int64_t afterWrap = 0;        // the furthest time shown later with the whole duration
  std::optional<std::chrono::steady_clock::time_point> settleUntil;
  const bool finished = platformtest::runMainLoopUntil(
      [&] {
        const auto now = times();
        if (seen.empty() || seen.back().time != now.time || seen.back().duration != now.duration) {
          seen.push_back(now);
        }
        if (!wrapped && reachedTheEnd && now.time < 500) {
          wrapped = true;
        } else if (wrapped && now.duration == duration) {
          afterWrap = std::max(afterWrap, now.time);
        }
        reachedTheEnd = reachedTheEnd || now.time > duration - 1000;
        if (mode == 0) {
          // At the end, and a second and a half later still there.
          if (!settleUntil && now.time >= duration - 500) {
            settleUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(1500);
          }
          return settleUntil && std::chrono::steady_clock::now() > *settleUntil;
        }
        return wrapped && afterWrap > 500;
      },
      std::chrono::seconds(10));
  std::string trace;
  for (const auto& each : seen) {
    trace += std::to_string(each.time) + "/" + std::to_string(each.duration) + " ";
  }
  EXPECT_TRUE(finished) << trace;
  if (mode == 0) {
    // Nothing follows the last entry: the bar stays at the end of the file it played.
    EXPECT_FALSE(wrapped) << trace;
    EXPECT_EQ(times().duration, duration) << trace;
    EXPECT_GE(times().time, duration - 500) << trace;
    return;
  }
  // Repeat-one loads the finished entry again, as repeat-list and shuffle load their one entry: the file
  // plays again from the start with its duration shown.
  EXPECT_TRUE(wrapped) << trace;
  EXPECT_GT(afterWrap, 500) << trace;
}

INSTANTIATE_TEST_SUITE_P(PlayModes, ProgressBarEnd, ::testing::Values(0u, 1u, 2u, 3u));
