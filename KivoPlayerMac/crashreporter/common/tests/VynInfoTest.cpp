// Lifecycle events: the application notifications become numbered events, re-announced on the main queue.

#include <gtest/gtest.h>

#include <vector>

#include "KivoPlayerMac/crashreporter/common/VynInfo.h"
#include "pal/dispatch/RunLoop.h"
#include "tests/support/MainQueue.h"

namespace {

using testsupport::drainMainQueue;

// The application's notifications go through a private centre, while the model's own announcement
// is observed on the default centre, limited to this info object. The observer reads lastEvent
// when it is called, so it records the state at delivery, not at posting.
struct LifecycleFixture : ::testing::Test {
  LifecycleFixture() {
    info->start(appCenter);
    token = pal::NotificationCenter::defaultCenter().addObserver(
        VynApplicationLifecycleChangedNotification, info, [this](const pal::Notification& note) {
          auto sender = std::dynamic_pointer_cast<VynInfo>(note.object);
          ASSERT_TRUE(sender);
          seen.push_back(sender->lastEvent());
        });
  }
  // Runs announcements still queued while the observer and its vector exist, so that none is left
  // over for the next test.
  ~LifecycleFixture() override { drainMainQueue(); }

  pal::NotificationCenter appCenter;
  pal::Ref<VynInfo> info = std::make_shared<VynInfo>();
  pal::ObservationToken token;
  std::vector<std::int64_t> seen;
};

TEST_F(LifecycleFixture, EachApplicationNotificationGivesItsEventNumber) {
  // The names the desktop host posts.
  const std::pair<const char*, std::int64_t> table[] = {
      {pal::kApplicationDidResignActiveNotification, 1},    {kVynApplicationWillBecomeActiveNotification, 2},
      {pal::kApplicationDidFinishLaunchingNotification, 3}, {pal::kApplicationDidBecomeActiveNotification, 4},
      {pal::kApplicationWillResignActiveNotification, 5},   {pal::kApplicationWillTerminateNotification, 6},
  };
  std::vector<std::int64_t> blockEvents;
  info->setLifecycleEventBlock([&](std::int64_t event) { blockEvents.push_back(event); });
  for (const auto& [name, event] : table) {
    appCenter.post(name);
    // The number is already set when post returns; only the announcement waits for the main queue.
    EXPECT_EQ(info->lastEvent(), event) << name;
    drainMainQueue();
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), event) << name;
  }
  EXPECT_EQ(blockEvents, (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(seen.size(), 6u);
}

// Events 1 and 2 are both recorded before the queue runs. The announcements aren't merged, so two
// arrive, but each reads the current number, giving 2 and 2 instead of 1 and 2.
TEST_F(LifecycleFixture, OwnNotificationArrivesOnlyAfterTheMainQueueRuns) {
  appCenter.post(kVynApplicationDidResignActiveNotification);
  appCenter.post(kVynApplicationWillBecomeActiveNotification);
  EXPECT_TRUE(seen.empty());
  drainMainQueue();
  // Both notifications arrive, and both read the later event.
  EXPECT_EQ(seen, (std::vector<std::int64_t>{2, 2}));
}

TEST_F(LifecycleFixture, UnrelatedNotificationsChangeNothing) {
  appCenter.post("SomethingElse");
  drainMainQueue();
  // 0 is the number before any lifecycle event; the table above starts at 1.
  EXPECT_EQ(info->lastEvent(), 0);
  EXPECT_TRUE(seen.empty());
}

TEST(VynInfoTest, NetworkFactsStartUnknownAndReachable) {
  const auto info = std::make_shared<VynInfo>();
  EXPECT_EQ(info->networkAPN(), "unknown");
  EXPECT_TRUE(VynInfo::isWIFIAvailable());
  EXPECT_TRUE(VynInfo::isNetworkReachable());
  // Two calls must give the same object.
  EXPECT_EQ(VynInfo::sharedInfo(), VynInfo::sharedInfo());
}

}  // namespace
