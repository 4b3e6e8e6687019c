// A playlist played end to end on the real engine with auto-play on: sequential mode stops after the last
// entry, repeat-list mode wraps to the first; every step reaches a monitor and the manager's notices. The
// main thread may edit the playlist while the engine reports the ends of the media on its own thread.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/tests/VortaPlayerEngineRig.h"
#include "pal/foundation/NotificationCenter.h"

namespace {

struct EndToEndEngine : ::testing::Test {
  EndToEndEngine() {
    stack.controller->addMonitor(monitor, ZNPPlayerMediaLoaderComponentKey);
    stack.controller->addMonitor(monitor, ZNPPlayerPlayPauseComponentKey);
    stack.manager->setAutoPlayAfterLoaded(true);
    token = pal::NotificationCenter::defaultCenter().addObserver(
        "", stack.manager, [this](const pal::Notification& notification) {
          std::string name = notification.name.substr(std::string("ZNPPlayerManager").size());
          name.resize(name.size() - std::string("Notification").size());
          std::lock_guard lock(mutex);
          notices.push_back(name);
        });
  }
  // Which entry each load did-message was for, by index into `entries`.
  std::vector<int> loadedIndexes() const {
    std::vector<int> indexes;
    for (const auto& r : monitor->received()) {
      if (r.operation == "action" && r.detail == std::string(ZNPPlayerLoadMediaActionType) + "@1") {
        for (std::size_t i = 0; i < entries.size(); ++i) {
          if (entries[i]->mediaItem() == r.body.asObject()) {
            indexes.push_back(static_cast<int>(i));
          }
        }
      }
    }
    return indexes;
  }
  std::vector<std::string> noticesSeen() {
    std::lock_guard lock(mutex);
    return notices;
  }
  bool sawNotice(const std::string& name) {
    auto seen = noticesSeen();
    return std::find(seen.begin(), seen.end(), name) != seen.end();
  }
  void play(const std::vector<std::string>& paths, std::uint64_t mode) {
    for (const auto& path : paths) {
      entries.push_back(playerItemAtPath(path));
    }
    stack.manager->playlist()->addPlayerItems(entries);
    stack.manager->setPlayMode(mode);
    stack.controller->loadPlayerItem(entries.front());
  }

  VortaPlayerStack stack;
  pal::Ref<RecordingMonitor> monitor = std::make_shared<RecordingMonitor>();
  vxtest::TestMedia& media = vxtest::TestMedia::shared();
  std::vector<pal::Ref<ZNPPlayerItem>> entries;
  std::mutex mutex;
  std::vector<std::string> notices;
  pal::ObservationToken token;
};

}  // namespace

TEST_F(EndToEndEngine, SequentialPlaysThreeEntriesAndStops) {
  play({media.audioOnly(), media.mp4(), media.audioOnly()}, ZNPPlayModeSequential);
  ASSERT_TRUE(runMainLoopUntil([&] { return sawNotice("DidFinishPlayingList"); }));

  EXPECT_EQ(loadedIndexes(), (std::vector<int>{0, 1, 2}));
  EXPECT_EQ(actionDetails(*monitor, ZNPPlayerPlayActionType).size(), 6u);  // will and did for each entry
  const std::vector<std::string> perEntry = {"DidLoad", "WillPlay", "DidPlay", "DidFinishPlaying"};
  std::vector<std::string> expected;
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      expected.push_back("WillLoad");
    }
    expected.insert(expected.end(), perEntry.begin(), perEntry.end());
  }
  expected.push_back("DidFinishPlayingList");
  EXPECT_EQ(noticesSeen(), expected);
  EXPECT_EQ(stack.controller->currentPlayerItem(), entries[2]);
}

TEST_F(EndToEndEngine, RepeatListWrapsToTheFirstEntry) {
  play({media.audioOnly(), media.audioOnly(), media.audioOnly()}, ZNPPlayModeRepeatList);
  ASSERT_TRUE(runMainLoopUntil([&] { return loadedIndexes().size() >= 4; }));
  EXPECT_EQ(loadedIndexes(), (std::vector<int>{0, 1, 2, 0}));
  EXPECT_FALSE(sawNotice("DidFinishPlayingList"));
}

// Run under ThreadSanitizer (build with -DPLAYER_TSAN=ON): the ends of the media arrive on the engine's
// thread while the main thread keeps adding and removing entries and switching into and out of shuffle.
TEST_F(EndToEndEngine, EntriesChangeOnTheMainThreadDuringAutomaticAdvances) {
  play({media.audioOnly(), media.audioOnly(), media.audioOnly()}, ZNPPlayModeShuffle);
  auto extra = playerItemAtPath(media.audioOnly());
  auto playlist = stack.manager->playlist();
  int turn = 0;
  ASSERT_TRUE(runMainLoopUntil([&] {
    ++turn;
    if (turn % 2) {
      playlist->addPlayerItem(extra);
    } else {
      playlist->removePlayerItem(extra);
    }
    if (turn % 50 == 0) {
      stack.manager->setPlayMode(stack.manager->playMode() == ZNPPlayModeShuffle ? ZNPPlayModeRepeatList
                                                                                 : ZNPPlayModeShuffle);
    }
    return loadedIndexes().size() >= 4;
  }));
  const auto seen = noticesSeen();
  EXPECT_GE(std::count(seen.begin(), seen.end(), "DidFinishPlaying"), 3);
}
