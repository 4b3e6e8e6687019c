// The engine-bound player on the real engine: a load announced will then did once the media is prepared,
// the status following the engine, play and pause answered by the status, and a seek.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/tests/VortaPlayerEngineRig.h"

namespace {

// The members are initialised before the constructor body runs, so the stack and the monitor exist
// when the monitor is attached to the four components. Attaching here, before a test loads
// anything, is what lets the tests see messages from the very start of a load.
struct VortaPlayerEngine : ::testing::Test {
  VortaPlayerEngine() {
    for (const char* key : {ZNPPlayerMediaLoaderComponentKey, ZNPPlayerStatusComponentKey,
                            ZNPPlayerPlayPauseComponentKey, ZNPPlayerTimeComponentKey}) {
      stack.controller->addMonitor(monitor, key);
    }
  }
  // Picks the status values out of the record in arrival order. Changes of other properties, such
  // as the current time, land in the same record, so both the operation and the key have to match.
  std::vector<std::int64_t> statuses() const {
    std::vector<std::int64_t> values;
    for (const auto& r : monitor->received()) {
      if (r.operation == "property" && r.detail == ZNPPlayerStatusPropertyKey) {
        values.push_back(r.body.intValue());
      }
    }
    return values;
  }
  VortaPlayerStack stack;
  pal::Ref<RecordingMonitor> monitor = std::make_shared<RecordingMonitor>();
  vxtest::TestMedia& media = vxtest::TestMedia::shared();
};

}  // namespace

TEST_F(VortaPlayerEngine, ALoadIsAnnouncedThenDoneWhenTheMediaIsPrepared) {
  // Without an adapter there is no engine to answer, and the wait below would just run into its
  // deadline.
  ASSERT_NE(stack.player->playerAdapter(), nullptr);
  auto entry = playerItemAtPath(media.mp4());
  stack.controller->loadPlayerItem(entry);
  // Aspect 0 is the will-message and aspect 1 the did-message, so this waits for the load to be
  // reported as done.
  ASSERT_TRUE(runMainLoopUntil([&] { return sawAction(*monitor, ZNPPlayerLoadMediaActionType, 1); }));

  const std::string load = ZNPPlayerLoadMediaActionType;
  // Comparing the whole list also rules out a repeated will or did.
  EXPECT_EQ(actionDetails(*monitor, load), (std::vector<std::string>{load + "@0", load + "@1"}));
  for (const auto& r : monitor->received()) {
    if (r.operation == "action" && r.detail.starts_with(load)) {
      EXPECT_EQ(r.body.asObject(), entry->mediaItem());  // both carry the media item
    }
  }
  // The statuses climb to prepared, and the stream attributes are in the media item by then.
  const auto seen = statuses();
  ASSERT_FALSE(seen.empty());
  // 2 is prepared. The sort check accepts repeats, so 0, 1, 1, 2 would pass, while a step back
  // such as 0, 2, 1 would fail.
  EXPECT_EQ(seen.back(), 2);
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(stack.player->status(), 2);
  EXPECT_EQ(stack.player->currentMediaItem(), entry->mediaItem());
  ASSERT_TRUE(entry->mediaItem()->videoInfos().isArray());
  EXPECT_FALSE(entry->mediaItem()->videoInfos().asArray()->empty());
  EXPECT_TRUE(entry->mediaItem()->audioInfos().isArray());
}

TEST_F(VortaPlayerEngine, PlayAndPauseAreDoneWhenTheEngineSaysSo) {
  stack.controller->loadPlayerItem(playerItemAtPath(media.mp4()));
  ASSERT_TRUE(runMainLoopUntil([&] { return stack.player->status() == 2; }));

  stack.controller->sendActionType(ZNPPlayerPlayActionType, nullptr);
  // The loop has not run since the action was sent, so the will-message must go out inside
  // sendActionType itself. The did-message has to wait for the engine and needs the loop.
  EXPECT_TRUE(sawAction(*monitor, ZNPPlayerPlayActionType, 0));
  ASSERT_TRUE(runMainLoopUntil([&] { return sawAction(*monitor, ZNPPlayerPlayActionType, 1); }));
  // 3 is playing and 4, further down, is paused.
  EXPECT_EQ(stack.player->status(), 3);
  EXPECT_TRUE(stack.player->isPlaying());

  stack.controller->sendActionType(ZNPPlayerPauseActionType, nullptr);
  ASSERT_TRUE(runMainLoopUntil([&] { return sawAction(*monitor, ZNPPlayerPauseActionType, 1); }));
  EXPECT_EQ(stack.player->status(), 4);
  EXPECT_TRUE(stack.player->paused());

  // Paused again: no status change, so no second did-message. The engine's events keep their order, so once
  // the following play is done a stray pause did-message would have shown.
  stack.controller->sendActionType(ZNPPlayerPauseActionType, nullptr);
  stack.controller->sendActionType(ZNPPlayerPlayActionType, nullptr);
  // Four entries are two plays with a will and a did apiece. The first pair was recorded by the
  // play at the top of the test, so a count of 4 means the second play is done.
  ASSERT_TRUE(runMainLoopUntil([&] { return actionDetails(*monitor, ZNPPlayerPlayActionType).size() == 4; }));
  const std::string pause = ZNPPlayerPauseActionType;
  EXPECT_EQ(actionDetails(*monitor, pause),
            (std::vector<std::string>{pause + "@0", pause + "@1", pause + "@0"}));
}

TEST_F(VortaPlayerEngine, ASeekAnnouncesItsWillAndTheTimeMoves) {
  stack.controller->loadPlayerItem(playerItemAtPath(media.mp4()));
  ASSERT_TRUE(runMainLoopUntil([&] { return stack.player->status() == 2; }));
  // The media has to reach well past the seek target of 1000, or playback could not go on from
  // there.
  EXPECT_GT(stack.player->duration(), 1500);
  stack.controller->sendActionType(ZNPPlayerSeekActionType, nullptr, 1000);
  // Checked before the loop runs again, so the list holds just the will-message.
  EXPECT_EQ(actionDetails(*monitor, ZNPPlayerSeekActionType),
            std::vector<std::string>{std::string(ZNPPlayerSeekActionType) + "@0"});
  stack.controller->sendActionType(ZNPPlayerPlayActionType, nullptr);
  // A lower bound instead of an exact time, because playback keeps moving the time between two
  // checks of the condition.
  ASSERT_TRUE(runMainLoopUntil([&] { return stack.player->currentTime() >= 1000; }));
  bool sawTime = false;
  for (const auto& r : monitor->received()) {
    sawTime = sawTime || (r.operation == "property" && r.detail == ZNPPlayerCurrentTimePropertyKey);
  }
  EXPECT_TRUE(sawTime);
}

TEST_F(VortaPlayerEngine, AFileTheEngineCannotReadEndsInAnErrorAndStatusMinus100) {
  stack.controller->loadPlayerItem(playerItemAtPath(media.randomBytes()));
  // One wait covers both the error message and the status, so the test does not depend on which of
  // them arrives first.
  ASSERT_TRUE(
      runMainLoopUntil([&] { return !monitor->details("error").empty() && stack.player->status() == -100; }));
  // A failed load keeps its will-message without a matching did-message.
  EXPECT_FALSE(sawAction(*monitor, ZNPPlayerLoadMediaActionType, 1));
}
