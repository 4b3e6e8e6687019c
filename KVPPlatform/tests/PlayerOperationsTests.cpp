// Coalesced, clamped seeking with its one-second pending target (on a manual clock), seek and volume steps,
// and the mute toggle, over a scripted player.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerVolumeRange.h"
#include "KVPPlatform/GUIs/Player/Opration.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/ManualClock.h"

using platformtest::ScriptedStack;
using namespace std::chrono_literals;

namespace {

// The manual clock is installed before the stack is built, and the members are destroyed in
// reverse order, so the clock outlives the scope that refers to it. Time moves in these tests when
// they advance the clock, which makes the one-second window exact.
class PlayerOperationsTest : public ::testing::Test {
 protected:
  PlayerOperationsTest() { stack.player->setProperty(ZNPPlayerMediaDurationPropertyKey, 60000); }

  void reportTime(std::int64_t ms) { stack.player->setProperty(ZNPPlayerCurrentTimePropertyKey, ms); }
  // The targets of the seeks sent so far.
  std::vector<std::int64_t> seeks() const {
    std::vector<std::int64_t> targets;
    for (const auto& action : stack.player->actions(ZNPPlayerSeekActionType)) {
      // The type is checked apart from the value, so a target sent as a floating-point number is
      // reported even where its number is right.
      EXPECT_TRUE(action.payload.isInteger());
      targets.push_back(action.payload.intValue());
    }
    return targets;
  }

  pal::ManualClock clock;
  pal::Clock::Scope scope{clock};
  ScriptedStack stack;
  pal::Ref<pal::Object> source = std::make_shared<pal::Object>();
};

using Seeks = std::vector<std::int64_t>;

// A target is clamped to 0 below and to a known duration above, so 63000 becomes 60000 and -1500
// becomes 0. One equal to the reported time is dropped. With a duration of 0 or none the upper
// bound falls away, but the lower one still holds.
TEST_F(PlayerOperationsTest, SeekTargetsAreClampedOrDroppedByTable) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> duration;  // nothing: the player has no duration
    std::int64_t reported;
    std::int64_t target;
    Seeks sent;
  };
  const std::vector<Case> cases = {
      {"past the end", 60000, 58000, 63000, {60000}},
      {"at the end", 60000, 58000, 60000, {60000}},
      {"inside", 60000, 58000, 12345, {12345}},
      {"negative", 60000, 58000, -1500, {0}},
      {"equal to the reported time", 60000, 58000, 58000, {}},
      // An unknown duration bounds nothing above, so a step forward does not restart the media.
      {"duration 0", 0, 5000, 10000, {10000}},
      {"no duration", std::nullopt, 5000, 10000, {10000}},
      {"no duration, negative", std::nullopt, 5000, -10, {0}},
  };
  for (const Case& c : cases) {
    // A new stack for each case starts without a pending target; one left by the case before could
    // cause a request to be dropped.
    ScriptedStack fresh;
    fresh.player->setProperty(ZNPPlayerMediaDurationPropertyKey,
                              c.duration ? pal::Value(*c.duration) : pal::Value());
    fresh.player->setProperty(ZNPPlayerCurrentTimePropertyKey, c.reported);
    Opration::seekPlayTime(*fresh.controller, c.target, source);
    Seeks sent;
    for (const auto& action : fresh.player->actions(ZNPPlayerSeekActionType)) {
      sent.push_back(action.payload.intValue());
      EXPECT_EQ(action.source, source) << c.name;
    }
    EXPECT_EQ(sent, c.sent) << c.name;
    // Actions of all types are counted here, so a dropped request must leave no trace at all.
    EXPECT_EQ(fresh.player->actions().size(), c.sent.size()) << c.name << ": only seeks are sent";
  }
}

// The order of the two steps is what counts here: clamping first would turn the repeated 63000
// into 60000, find it equal to the pending target and drop it.
TEST_F(PlayerOperationsTest, AClampedRequestEqualToThePendingTargetIsComparedBeforeClamping) {
  reportTime(58000);
  Opration::seekPlayTime(*stack.controller, 63000, source);
  ASSERT_EQ(seeks(), (Seeks{60000}));
  // The pending target is now 60000: the same request is compared unclamped (63000) and is sent again.
  clock.advance(100ms);
  Opration::seekPlayTime(*stack.controller, 63000, source);
  EXPECT_EQ(seeks(), (Seeks{60000, 60000}));
  // A request for the clamped value itself is dropped.
  Opration::seekPlayTime(*stack.controller, 60000, source);
  EXPECT_EQ(seeks(), (Seeks{60000, 60000}));
}

// The player's report stays at 30000 during the loop, so the sums come from the pending target:
// 30000 + 5000, then 35000 + 5000, then 40000 + 5000. The steps are 400 ms apart, within the
// second that a target lasts.
TEST_F(PlayerOperationsTest, StepsWithinOneSecondAddUpOnTheLastTarget) {
  reportTime(30000);
  for (int i = 0; i < 3; ++i) {
    Opration::seekPlayTimeStepByStep(*stack.controller, 5000, source);
    clock.advance(400ms);
  }
  EXPECT_EQ(seeks(), (Seeks{35000, 40000, 45000}));
  // Two seconds later the player's report is the base again, not the last target.
  clock.advance(2s);
  // By now 2.4 seconds have passed since the last seek, so the next step gives 46500 + 5000 =
  // 51500.
  reportTime(46500);
  Opration::seekPlayTimeStepByStep(*stack.controller, 5000, source);
  EXPECT_EQ(seeks(), (Seeks{35000, 40000, 45000, 51500}));
  // No time has passed since that seek, so the step back starts from its target, 51500, and not
  // from the reported 46500.
  Opration::seekPlayTimeStepByStep(*stack.controller, -10000, source);
  EXPECT_EQ(seeks().back(), 41500);
}

// The limit is inclusive: at exactly 1 s the target still answers, and one millisecond later the
// reported time takes over.
TEST_F(PlayerOperationsTest, ThePendingTargetLastsExactlyOneSecond) {
  reportTime(1000);
  Opration::seekPlayTime(*stack.controller, 20000, source);
  EXPECT_EQ(Opration::currentPlayTimeToSeek(*stack.controller), 20000);
  clock.advance(1s);
  EXPECT_EQ(Opration::currentPlayTimeToSeek(*stack.controller), 20000);
  clock.advance(1ms);
  EXPECT_EQ(Opration::currentPlayTimeToSeek(*stack.controller), 1000);
}

TEST_F(PlayerOperationsTest, TheSameTargetIsDroppedWithinOneSecondAndSentLaterWhenThePlayerIsElsewhere) {
  reportTime(1000);
  Opration::seekPlayTime(*stack.controller, 20000, source);
  clock.advance(500ms);
  Opration::seekPlayTime(*stack.controller, 20000, source);
  EXPECT_EQ(seeks(), (Seeks{20000}));
  // This brings the time to 2 s after the first seek, so the pending target no longer counts and
  // the request is compared with the player's report. 20400 is not 20000, so it is sent; a report
  // of exactly 20000 would have dropped it.
  clock.advance(1500ms);
  reportTime(20400);
  Opration::seekPlayTime(*stack.controller, 20000, source);
  EXPECT_EQ(seeks(), (Seeks{20000, 20000}));
}

// A step of zero asks for its own base, and so it meets one of the two equality checks. Within the
// second that base is the pending 9000, and after it the reported 7000; both requests are dropped.
TEST_F(PlayerOperationsTest, AZeroStepSendsNothingBeforeOrAfterTheSecond) {
  reportTime(7000);
  Opration::seekPlayTime(*stack.controller, 9000, source);
  clock.advance(300ms);
  Opration::seekPlayTimeStepByStep(*stack.controller, 0, source);
  clock.advance(3s);
  Opration::seekPlayTimeStepByStep(*stack.controller, 0, source);
  EXPECT_EQ(seeks(), (Seeks{9000}));
}

// A step to the end finishes the media and a repeat opens it again at once; a step back within the same
// second starts from where the new play stands, not from the finished media's end.
TEST_F(PlayerOperationsTest, ALoadEndsThePendingTargetWithinItsSecond) {
  reportTime(55000);
  Opration::seekPlayTimeStepByStep(*stack.controller, 5000, source);
  ASSERT_EQ(seeks(), (Seeks{60000}));
  clock.advance(200ms);
  // A plain object will do as the item, because it is the load itself that ends the pending
  // target.
  stack.controller->loadPlayerItem(std::make_shared<pal::Object>());
  reportTime(0);
  // The base is the new report, 0, and the target of -5000 is compared before it is clamped. It
  // differs from 0, so a seek to 0 is sent. Had the old target survived, this step would have gone
  // to 55000.
  Opration::seekPlayTimeStepByStep(*stack.controller, -5000, source);
  Opration::seekPlayTimeStepByStep(*stack.controller, 5000, source);
  EXPECT_EQ(seeks(), (Seeks{60000, 0, 5000})) << "steps within the second add up again after the load";
  // Stopping is a load as well.
  clock.advance(200ms);
  stack.controller->loadPlayerItem(nullptr);
  // The last seek, to 5000, is 200 ms old and would still be pending, so the answer of 0 shows
  // that loading nothing cleared it too.
  EXPECT_EQ(Opration::currentPlayTimeToSeek(*stack.controller), 0);
}

// The date and the target are kept per controller, so a seek in one player cannot become the base
// for a step in another.
TEST_F(PlayerOperationsTest, TheRememberedSeekBelongsToItsController) {
  ScriptedStack other;
  other.player->setProperty(ZNPPlayerCurrentTimePropertyKey, 4000);
  // The target counts only together with a recent date, so both are set.
  Opration::setSeekPlayDate(*stack.controller, Opration::currentDate());
  Opration::setCurrentPlayTimeToSeek(*stack.controller, 1234);
  EXPECT_EQ(Opration::currentPlayTimeToSeek(*stack.controller), 1234);
  EXPECT_DOUBLE_EQ(Opration::seekPlayDate(*stack.controller), Opration::currentDate());
  // Nothing was ever sent through the other controller: no date, so its reported time answers.
  EXPECT_EQ(Opration::seekPlayDate(*other.controller), 0);
  EXPECT_EQ(Opration::currentPlayTimeToSeek(*other.controller), 4000);
}

TEST_F(PlayerOperationsTest, TheDateFollowsTheWallClockWithoutAManualClock) {
  // This inner scope replaces the fixture's manual clock with the system one for the length of
  // this test.
  pal::Clock::Scope system(pal::Clock::system());
  const double before = pal::Date::now().secondsSince1970;
  // The value is read between two readings of the system time and has to lie between them, so no
  // tolerance is needed.
  const double now = Opration::currentDate();
  EXPECT_GE(now, before);
  EXPECT_LE(now, pal::Date::now().secondsSince1970);
}

// Both kinds of step add to the current volume and then clamp the sum: 50 - 80 gives 0, and 190 +
// 30 gives 200. Unlike a seek, a volume step of 0 is still sent.
TEST_F(PlayerOperationsTest, VolumeStepsGoThroughTheClampingSetter) {
  struct Case {
    const char* name;
    bool percent;
    std::int64_t amount;
    double volume;
    double sent;
  };
  // Range 0 to 100 (normal level) with an extreme of 200.
  const std::vector<Case> cases = {
      {"step up", false, 5, 50, 55},
      {"step of 0 still sends", false, 0, 50, 50},
      {"step below the minimum", false, -80, 50, 0},
      {"step past the extreme", false, 30, 190, 200},
      {"5 percent of the span", true, 5, 50, 55},
      {"-10 percent", true, -10, 50, 40},
      {"percent past the extreme", true, 200, 50, 200},
  };
  for (const Case& c : cases) {
    ScriptedStack fresh;
    fresh.player->setProperty(ZNPPlayerVolumeRangePropertyKey,
                              ZNPPlayerVolumeRange::valueWithVolumeRange({0, 100, 1000}));
    fresh.player->setProperty(ZNPPlayerVolumePropertyKey, c.volume);
    // A percentage is taken of the span between minimum and normal level, here 100, so 5 percent
    // is 5 and 200 percent asks for 250, which is cut to 200.
    if (c.percent) {
      Opration::increasePercentVolume(*fresh.controller, c.amount, source);
    } else {
      Opration::seekVolumeStepByStep(*fresh.controller, c.amount, source);
    }
    const auto sent = fresh.player->actions(ZNPPlayerVolumeActionType);
    ASSERT_EQ(sent.size(), 1u) << c.name;
    EXPECT_DOUBLE_EQ(sent[0].payload.doubleValue(), c.sent) << c.name;
    EXPECT_EQ(sent[0].source, source) << c.name;
  }
}

// A range that does not start at 0 tells the span from the maximum: 25 percent of 50 - 10 is 10,
// so 30 becomes 40. Taken of the maximum it would be 12.5 and give 42.5.
TEST_F(PlayerOperationsTest, PercentStepsScaleWithTheRange) {
  stack.player->setProperty(ZNPPlayerVolumeRangePropertyKey,
                            ZNPPlayerVolumeRange::valueWithVolumeRange({10, 50, 1000}));
  stack.player->setProperty(ZNPPlayerVolumePropertyKey, 30.0);
  Opration::increasePercentVolume(*stack.controller, 25, source);
  const auto sent = stack.player->actions(ZNPPlayerVolumeActionType);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_DOUBLE_EQ(sent[0].payload.doubleValue(), 40.0);
}

TEST_F(PlayerOperationsTest, MuteToggleSendsAndAnswersTheNegation) {
  struct Case {
    pal::Value muted;
    bool expected;
  };
  // A player without a muted property counts as not muted, and the integer 1 counts as muted.
  const std::vector<Case> cases = {{false, true}, {true, false}, {pal::Value(), true}, {1, false}};
  for (const Case& c : cases) {
    ScriptedStack fresh;
    fresh.player->setProperty(ZNPPlayerMutedPropertyKey, c.muted);
    EXPECT_EQ(Opration::toggleMutedSource(*fresh.controller, source), c.expected);
    const auto sent = fresh.player->actions(ZNPPlayerMuteActionType);
    ASSERT_EQ(sent.size(), 1u);
    // The payload has to be a real boolean even where the property was an integer or null, so the
    // negation is sent as a bool and not in the property's own type.
    ASSERT_TRUE(sent[0].payload.isBool());
    EXPECT_EQ(sent[0].payload.boolValue(), c.expected);
    EXPECT_EQ(sent[0].source, source);
  }
}

}  // namespace
