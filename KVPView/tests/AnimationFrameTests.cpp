// Frame animation units, strategies, groups and the player, stepped with the manual clock.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "KVPView/Animation/MZRAnimationGroup.h"
#include "KVPView/Animation/MZRAnimationPlayer.h"
#include "KVPView/Animation/MZRAnimationUnit.h"
#include "KVPView/Animation/MZRAnimator.h"
#include "KVPView/Animation/MZRPlayAnimationStrategy.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/ui/ViewAnimator.h"

using namespace std::chrono_literals;

namespace {

// One object serves as delegate for groups, players and units and puts their reports in a single
// log, so a test can check order and count together. Tests cast it to the delegate type they need.
class FrameRecorder : public MZRAnimationGroupDelegate,
                      public MZRAnimationPlayerDelegate,
                      public MZRAnimationUnitDelegate {
 public:
  void animationGroupDidCompleteAnimation(MZRAnimationGroup&) override { log.push_back("group complete"); }
  void animationGroupDidStopAnimation(MZRAnimationGroup&) override { log.push_back("group stop"); }
  void animationPlayerDidCompleteAnimation(MZRAnimationPlayer&) override { log.push_back("player complete"); }
  void animationPlayerDidStopAnimation(MZRAnimationPlayer&) override { log.push_back("player stop"); }
  void animationUnitDidCompleteAnimation(MZRAnimationUnit&) override { log.push_back("unit complete"); }
  std::vector<std::string> log;
};

// Tests play something, advance the manual clock by hand and compare the log with exact times, so
// no test waits in real time.
class AnimationFrameTest : public ::testing::Test {
 protected:
  // A unit of `seconds` that moves `view` one point right and notes its start and end with the time.
  pal::Ref<MZRAnimationUnit> unit(const std::string& name,
                                  double seconds,
                                  std::optional<std::string> identifier = std::nullopt,
                                  bool freeWhenDone = false) {
    // Each unit moves a view of its own, so that units running side by side do not replace each other's
    // animation.
    auto moved = std::make_shared<pal::View>(pal::Rect(0, 0, 10, 10));
    // The labels carry the time at which each block ran, so one log line such as "b start @1000"
    // checks order and timing at once. The start block's closure keeps moved alive.
    return MZRAnimationUnit::make(
        seconds,
        [this, name, moved](pal::AnimationContext&) {
          log.push_back(name + " start @" + std::to_string(elapsedMs()));
          pal::ViewAnimator(moved).setFrameOrigin({moved->frame().origin.x + 1, 0});
        },
        [this, name] { log.push_back(name + " end @" + std::to_string(elapsedMs())); }, freeWhenDone,
        std::move(identifier));
  }
  // Whole milliseconds since the fixture was built; a fraction is cut off.
  long elapsedMs() const {
    return long(std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - start).count());
  }

  // The order of these three matters: scope takes clock and start reads it, so clock is declared
  // first and destroyed last.
  pal::ManualClock clock;
  pal::Clock::Scope scope{clock};
  pal::Clock::TimePoint start = clock.now();
  // Only the animator test moves this view; units made by unit() have their own.
  pal::Ref<pal::View> view = std::make_shared<pal::View>(pal::Rect(0, 0, 10, 10));
  std::vector<std::string> log;
  pal::Ref<FrameRecorder> recorder = std::make_shared<FrameRecorder>();
};

TEST_F(AnimationFrameTest, AnimatorRunsTheBlockInAContextOfTheDuration) {
  // Starts at a value no animation has, so a block that never ran fails the check on 0.4.
  double duration = -1;
  int completions = 0;
  MZRAnimator::animateWithDuration(
      0.4,
      [&](pal::AnimationContext& c) {
        duration = c.duration();
        pal::ViewAnimator(view).setFrameOrigin({40, 0});
      },
      [&] { ++completions; });
  EXPECT_EQ(duration, 0.4);
  // The two steps pin the end exactly: nothing at 399 ms, the completion at 400.
  clock.advance(399ms);
  EXPECT_EQ(completions, 0);
  clock.advance(1ms);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(view->frame().origin.x, 40);
}

TEST_F(AnimationFrameTest, UnitCompletesOnceThenTellsItsDelegateAndFrees) {
  auto u = unit("a", 1.0, std::nullopt, true);
  u->setDelegate(std::static_pointer_cast<MZRAnimationUnitDelegate>(recorder));
  u->play();
  // Nothing has advanced the clock yet, so the start block must run inside play() itself.
  EXPECT_EQ(log, std::vector<std::string>{"a start @0"});
  clock.advance(999ms);
  EXPECT_TRUE(recorder->log.empty());
  clock.advance(1ms);
  EXPECT_EQ(log.back(), "a end @1000");
  EXPECT_EQ(recorder->log, std::vector<std::string>{"unit complete"});
  // The last argument of unit() asked for freeing, so both blocks are gone after the first
  // completion.
  EXPECT_FALSE(u->animationBlock());
  EXPECT_FALSE(u->completeBlock());
  u->play();  // freed: plays without effect, and still reports
  clock.advance(1s);
  // Still the start and end lines of the first play; the second adds none.
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(AnimationFrameTest, ZeroDurationAndBlocklessUnitsCompleteAtTheNextTurn) {
  // Three ways to have nothing to animate: a duration of zero, no blocks at all, and a duration of
  // one second with only a completion block.
  for (auto u : {unit("zero", 0), MZRAnimationUnit::make(),
                 MZRAnimationUnit::make(
                     1.0, nullptr, [this] { log.push_back("no block end"); }, true, std::nullopt)}) {
    recorder->log.clear();
    u->setDelegate(std::static_pointer_cast<MZRAnimationUnitDelegate>(recorder));
    u->play();
    // Completion must not come from inside play(), even with nothing to wait for; it takes a turn
    // of the clock, and an advance of zero is enough.
    EXPECT_TRUE(recorder->log.empty());
    clock.advance(0ns);
    EXPECT_EQ(recorder->log, std::vector<std::string>{"unit complete"});
    clock.advance(1s);
    // A second later there is still one report, so the one-second duration of the last unit
    // neither delays its end nor causes another.
    EXPECT_EQ(recorder->log.size(), 1u);
  }
  EXPECT_EQ(log, (std::vector<std::string>{"zero end @0", "no block end"}));  // the zero unit never animates
}

TEST_F(AnimationFrameTest, GroupPlaysUnitsBackToBackAndRefusesPlayWhilePlaying) {
  auto group = MZRAnimationGroup::make("KivoPlayerLoseFocusOnOperation");
  group->setDelegate(std::static_pointer_cast<MZRAnimationGroupDelegate>(recorder));
  group->addAnimationUnit(unit("a", 1.0, std::nullopt, true));
  group->addAnimationUnit(unit("b", 1.0, std::nullopt, true));
  EXPECT_EQ(group->state(), MZRAnimationStateNeverPlayed);
  EXPECT_TRUE(group->play());
  EXPECT_EQ(group->state(), MZRAnimationStatePlaying);
  // The count is 1, not 2, just after a group of two units has started.
  EXPECT_EQ(group->remainPlayCount(), 1u);
  clock.advance(1500ms);
  // At 1500 ms the second unit is halfway through, so the refusal holds for the whole play and not
  // just for its first unit.
  EXPECT_FALSE(group->play());
  clock.advance(500ms);
  EXPECT_EQ(log, (std::vector<std::string>{"a start @0", "a end @1000", "b start @1000", "b end @2000"}));
  EXPECT_EQ(recorder->log, std::vector<std::string>{"group complete"});
  EXPECT_EQ(group->state(), MZRAnimationStateIdle);
  EXPECT_TRUE(group->playingUnits().empty());
  // Both units freed their blocks in the first run, so this play is accepted but would log
  // nothing.
  EXPECT_TRUE(group->play());  // accepted again once idle
}

TEST_F(AnimationFrameTest, StrategyDelaysTheStartAndTheHandOver) {
  auto group = MZRAnimationGroup::make();
  group->setDelegate(std::static_pointer_cast<MZRAnimationGroupDelegate>(recorder));
  // The delays are 0.5 s before the start and 0.3 s after the end: a runs from 500 to 1500, and b,
  // which has no strategy, starts at 1500 + 300 = 1800.
  group->addAnimationUnit(unit("a", 1.0, "a"), MZRPlayAnimationStrategy::make(0.5, 0.3));
  group->addAnimationUnit(unit("b", 1.0));
  group->play();
  EXPECT_TRUE(log.empty());
  // One long advance covers the whole chain; timers set along the way still fire at their own
  // times, as the log shows.
  clock.advance(3s);
  EXPECT_EQ(log, (std::vector<std::string>{"a start @500", "a end @1500", "b start @1800", "b end @2800"}));
  EXPECT_EQ(recorder->log, std::vector<std::string>{"group complete"});
}

TEST_F(AnimationFrameTest, StopDuringTheFirstUnitLetsItFinishAndReportsStop) {
  auto group = MZRAnimationGroup::make();
  group->setDelegate(std::static_pointer_cast<MZRAnimationGroupDelegate>(recorder));
  for (const char* name : {"a", "b", "c"}) {
    group->addAnimationUnit(unit(name, 1.0));
  }
  group->play();
  clock.advance(300ms);
  group->stop();
  EXPECT_EQ(group->state(), MZRAnimationStateStopping);
  EXPECT_FALSE(group->play());
  // Long enough for all three units, which would end at 3000, so b and c are missing because of
  // the stop and not for lack of time.
  clock.advance(5s);
  EXPECT_EQ(log, (std::vector<std::string>{"a start @0", "a end @1000"}));
  EXPECT_EQ(recorder->log, std::vector<std::string>{"group stop"});
  EXPECT_EQ(group->state(), MZRAnimationStateIdle);
}

TEST_F(AnimationFrameTest, RangesOutsideTheUnitsPlayNothing) {
  auto group = MZRAnimationGroup::make();
  group->addAnimationUnit(unit("a", 1.0));
  group->addAnimationUnit(unit("b", 1.0));
  struct Case {
    std::size_t location, length;
  };
  // With two units these are: past the end, starting at the end, empty, too long, and a start so
  // large that location + length wraps round to 1. A check on that sum alone would let the last
  // one through.
  for (Case c : {Case{1, 2}, Case{2, 1}, Case{0, 0}, Case{0, 3}, Case{SIZE_MAX, 2}}) {
    group->playWithRange(c.location, c.length);
    EXPECT_EQ(group->state(), MZRAnimationStateNeverPlayed) << c.location << "," << c.length;
    EXPECT_TRUE(group->playingUnits().empty());
  }
  // The refused ranges leave the group usable: the second unit plays alone, at once, since the
  // clock has not moved.
  group->playAtIndex(1);
  clock.advance(2s);
  EXPECT_EQ(log, (std::vector<std::string>{"b start @0", "b end @1000"}));
}

TEST_F(AnimationFrameTest, EmptyGroupPlaysNothingAndLaterPlaysWhatWasAdded) {
  auto group = MZRAnimationGroup::make();
  group->setDelegate(std::static_pointer_cast<MZRAnimationGroupDelegate>(recorder));
  // Unlike a player without groups, an empty group answers true, yet its state does not change and
  // no completion is reported. The result alone does not tell that something is running.
  EXPECT_TRUE(group->play());
  EXPECT_EQ(group->state(), MZRAnimationStateNeverPlayed);
  clock.advance(1s);
  EXPECT_TRUE(recorder->log.empty());
  group->addAnimationUnit(unit("a", 0.5));
  EXPECT_TRUE(group->play());
  clock.advance(1s);
  EXPECT_EQ(recorder->log, std::vector<std::string>{"group complete"});
}

TEST_F(AnimationFrameTest, GroupOfZeroDurationUnitsEndsAndCanPlayAgain) {
  auto group = MZRAnimationGroup::make("fadeOut");
  group->setDelegate(std::static_pointer_cast<MZRAnimationGroupDelegate>(recorder));
  group->addAnimationUnit(MZRAnimationUnit::make());
  group->addAnimationUnit(MZRAnimationUnit::make());
  EXPECT_TRUE(group->play());
  // A single advance of zero carries the group through both units, including the second, which
  // starts only when the first has completed.
  clock.advance(0ns);
  EXPECT_EQ(recorder->log, std::vector<std::string>{"group complete"});
  EXPECT_TRUE(group->play());
}

TEST_F(AnimationFrameTest, SnapshotIgnoresUnitsAddedDuringPlayAndRemovedStrategyKeepsItsAfterDelay) {
  auto group = MZRAnimationGroup::make();
  group->setDelegate(std::static_pointer_cast<MZRAnimationGroupDelegate>(recorder));
  auto a = unit("a", 1.0);
  auto b = unit("b", 1.0, "b");
  group->addAnimationUnit(a);
  group->addAnimationUnit(b, MZRPlayAnimationStrategy::make(0.5, 0.4));
  group->play();
  // The play works on the units it began with, so this one adds no line to the log even though ten
  // seconds pass.
  group->addAnimationUnit(unit("late", 1.0));
  group->removeAnimationUnit(b);  // its strategy leaves the group's table, not the play's snapshot
  clock.advance(10s);
  // b starts at 1000 and not at 1500, so the 0.5 s before its start no longer applies once it has
  // been removed. The log has no time for the group's end, so the 0.4 s after it does not show
  // here.
  EXPECT_EQ(log, (std::vector<std::string>{"a start @0", "a end @1000", "b start @1000", "b end @2000"}));
  EXPECT_EQ(recorder->log, std::vector<std::string>{"group complete"});
  // No timer is left behind by the removed strategy or the late unit.
  EXPECT_EQ(clock.pendingTimerCount(), 0u);
}

TEST_F(AnimationFrameTest, UnitPlayedOnItsOwnDoesNotMoveItsGroup) {
  auto group = MZRAnimationGroup::make();
  group->setDelegate(std::static_pointer_cast<MZRAnimationGroupDelegate>(recorder));
  auto a = unit("a", 1.0);
  group->addAnimationUnit(a);
  // The unit belongs to the group but is played directly; its end must not be taken for a step of
  // a group play, which would change the state or send a report.
  a->play();
  clock.advance(2s);
  EXPECT_TRUE(recorder->log.empty());
  EXPECT_EQ(group->state(), MZRAnimationStateNeverPlayed);
}

TEST_F(AnimationFrameTest, NewerDelayedStartCancelsTheOlderTimer) {
  auto strategy = MZRPlayAnimationStrategy::make(1.0, 0);
  strategy->startBefore([this] { log.push_back("first"); });
  // A handle to the first timer, kept because beforeTimer() is about to be replaced.
  pal::RunLoop::Timer first = strategy->beforeTimer();
  clock.advance(500ms);
  // The first start was due at 1000. This one, asked for at 500, is due at 1500 and takes its
  // place, so one timer remains and "first" is never logged.
  strategy->startBefore([this] { log.push_back("second"); });
  EXPECT_FALSE(first.isValid());
  EXPECT_EQ(clock.pendingTimerCount(), 1u);
  clock.advance(2s);
  EXPECT_EQ(log, std::vector<std::string>{"second"});
  EXPECT_EQ(elapsedMs(), 2500);

  // The after delay is 0, so the block runs inside the call and the log shows it without an
  // advance.
  strategy->startAfter([this] { log.push_back("after at once"); });
  // A null block is accepted and leaves the log as it was.
  strategy->startBefore(nullptr);
  EXPECT_EQ(log.back(), "after at once");
  // A copy takes over the delay but starts without a timer of its own.
  auto copy = strategy->copy();
  EXPECT_EQ(copy->before(), 1.0);
  EXPECT_FALSE(copy->beforeTimer().isValid());
}

TEST_F(AnimationFrameTest, PlayerReportsOnceWhenTheLastGroupEnds) {
  auto player = MZRAnimationPlayer::make();
  player->setDelegate(std::static_pointer_cast<MZRAnimationPlayerDelegate>(recorder));
  // A player without groups refuses to play.
  EXPECT_FALSE(player->play());
  for (double seconds : {1.0, 2.0, 3.0}) {
    auto group = MZRAnimationGroup::make("g" + std::to_string(int(seconds)));
    group->addAnimationUnit(unit("u" + std::to_string(int(seconds)), seconds));
    // Groups run side by side. The first ends at 500 + 1000 = 1500, the others at 2000 and 3000,
    // so the player's single report is due at 3000.
    player->addAnimationGroup(group, seconds == 1.0 ? MZRPlayAnimationStrategy::make(0.5, 0) : nullptr);
  }
  EXPECT_TRUE(player->play());
  EXPECT_FALSE(player->play());
  clock.advance(2900ms);
  EXPECT_TRUE(recorder->log.empty());
  clock.advance(100ms);
  EXPECT_EQ(recorder->log, std::vector<std::string>{"player complete"});
  EXPECT_EQ(player->state(), MZRAnimationStateIdle);
  // The group added first is delayed, so the second one's unit opens the log.
  EXPECT_EQ(log.front(), "u2 start @0");
  EXPECT_NE(std::find(log.begin(), log.end(), "u1 start @500"), log.end());
}

TEST_F(AnimationFrameTest, PlayerCountsOnlyGroupsThatAccepted) {
  auto busy = MZRAnimationGroup::make("busy");
  busy->addAnimationUnit(unit("busy", 5.0));
  auto fresh = MZRAnimationGroup::make("fresh");
  fresh->addAnimationUnit(unit("fresh", 1.0));
  auto player = MZRAnimationPlayer::make();
  player->setDelegate(std::static_pointer_cast<MZRAnimationPlayerDelegate>(recorder));
  player->addAnimationGroup(busy);
  player->addAnimationGroup(fresh);
  busy->play();  // already playing: it refuses the player
  EXPECT_TRUE(player->play());
  // Two groups were added but one refused, so the player waits for one end. Counting both would
  // leave it waiting after fresh ends at 1000.
  EXPECT_EQ(player->remainPlayCount(), 1u);
  clock.advance(1s);
  EXPECT_EQ(recorder->log, std::vector<std::string>{"player complete"});

  auto lone = MZRAnimationPlayer::make();
  lone->setDelegate(std::static_pointer_cast<MZRAnimationPlayerDelegate>(recorder));
  lone->addAnimationGroup(busy);
  EXPECT_FALSE(lone->play());  // nothing would run
  // A play that no group accepts leaves the player idle, ready for another try.
  EXPECT_EQ(lone->state(), MZRAnimationStateIdle);

  // The busy group plays on to its end (a running animation holds itself until then, and the manual clock
  // goes with the fixture) and its end reaches neither play.
  clock.advance(4s);
  EXPECT_EQ(busy->state(), MZRAnimationStateIdle);
  // Both players report to this recorder, so the single entry shows that neither took the end of
  // busy for its own.
  EXPECT_EQ(recorder->log, std::vector<std::string>{"player complete"});
}

TEST_F(AnimationFrameTest, PlayerStopStopsEveryGroup) {
  auto player = MZRAnimationPlayer::make();
  player->setDelegate(std::static_pointer_cast<MZRAnimationPlayerDelegate>(recorder));
  for (const char* id : {"x", "y"}) {
    auto group = MZRAnimationGroup::make(id);
    group->addAnimationUnit(unit(std::string(id) + "1", 1.0));
    group->addAnimationUnit(unit(std::string(id) + "2", 1.0));
    player->addAnimationGroup(group);
  }
  player->play();
  clock.advance(500ms);
  // At 500 ms each group is in its first unit; those run on to 1000, and the player then reports
  // one stop for both groups together.
  player->stop();
  clock.advance(5s);
  EXPECT_EQ(recorder->log, std::vector<std::string>{"player stop"});
  EXPECT_EQ(log.size(), 4u);  // x1 and y1 start and end; the second units never play
}

}  // namespace
