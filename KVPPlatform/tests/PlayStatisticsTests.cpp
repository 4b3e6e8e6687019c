// Play statistics on a manual clock, and the report monitor turning player messages into play reports
// (captured through an injected sender; nothing leaves the process).

#include <gtest/gtest.h>

#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerStatus.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "CocoaZenbarPlayer/VortaPlayer/ZNPVortaPlayer.h"
#include "KVPEngine/DataReport/KVPDataReportActiveCmd.h"
#include "KVPEngine/DataReport/KVPDataReportPlayerCmd.h"
#include "KVPPlatform/DataReport/KVPPlayerDataReportMonitor.h"
#include "KVPPlatform/PlaylistManager/PlaylistFile.h"
#include "KVPPlatform/tests/PlatformTestSupport.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/foundation/StringUtils.h"

using namespace std::chrono_literals;
using platformtest::KeyedActor;
using platformtest::ScriptedStack;

namespace {

// Keeps the event numbers in the order of the callbacks. Begins and completions go to separate
// lists, so the order between a begin and a completion is not recorded.
struct Observer : MZRPlayStatisticsDelegate {
  void didStatisticeEventComplete(MZRPlayStatistics&,
                                  const pal::Ref<MZRPlayStatisticsEvent>& event,
                                  const pal::Ref<pal::Object>&) override {
    completed.push_back(event->event());
  }
  void willStatisticeEventEnter(MZRPlayStatistics&,
                                const pal::Ref<MZRPlayStatisticsEvent>& event,
                                const pal::Ref<pal::Object>&) override {
    began.push_back(event->event());
  }
  std::vector<std::int64_t> began, completed;
};

struct Statistics : ::testing::Test {
  pal::ManualClock clock;
  // Declared after the clock and before the statistics: they are created while the manual clock is
  // in force, and the scope ends before the clock it refers to is destroyed.
  pal::Clock::Scope scope{clock};
  pal::Ref<MZRPlayStatistics> stats = std::make_shared<MZRPlayStatistics>();
  // The statistics hold observers weakly, so this member is what keeps the observer alive during a
  // test.
  pal::Ref<Observer> observer = std::make_shared<Observer>();
  Statistics() { stats->addObserver(observer); }
  void begin(std::int64_t e) { stats->begainEvent(e, {}, nullptr); }
  void complete(std::int64_t e) { stats->completedEvent(e, {}, nullptr, nullptr); }
};

}  // namespace

TEST_F(Statistics, BufferingShorterThan200msIsDropped) {
  begin(4);
  clock.advance(150ms);
  complete(4);
  EXPECT_TRUE(observer->completed.empty());
  // A dropped span is missing from the event's history too, so it cannot be found later by asking
  // for it.
  EXPECT_TRUE(stats->playEvent(4).empty());
  begin(4);
  clock.advance(200ms);
  complete(4);  // exactly 200 ms is not more than 200 ms
  EXPECT_TRUE(observer->completed.empty());
  begin(4);
  clock.advance(250ms);
  complete(4);
  // One completion out of three spans: 150 ms and 200 ms were dropped and only 250 ms passed the
  // limit.
  EXPECT_EQ(observer->completed, std::vector<std::int64_t>{4});
}

TEST_F(Statistics, BeginningAnOpenNumberCompletesItFirstAndCompletingNothingDoesNothing) {
  complete(6);
  EXPECT_TRUE(observer->completed.empty());
  begin(6);
  clock.advance(10ms);
  // The first 6 is still open, so it is completed with its 10 ms before the new one opens. That
  // makes two begins but one completion.
  begin(6);
  EXPECT_EQ(observer->completed, std::vector<std::int64_t>{6});
  EXPECT_EQ(observer->began, (std::vector<std::int64_t>{6, 6}));
  ASSERT_TRUE(stats->unCompletedEvent(6));
}

TEST_F(Statistics, PlayTimeSumsSpansAndAnOpenSpanWithinThreeHours) {
  begin(6);
  clock.advance(2000ms);
  complete(6);
  begin(6);
  clock.advance(3500ms);
  complete(6);
  begin(6);
  clock.advance(1000ms);
  // The closed spans give 2000 + 3500 = 5500 ms and the open one adds 1000 ms so far. The 6500 ms
  // then round up to 7 seconds.
  EXPECT_DOUBLE_EQ(stats->playReallyDuration(), 6500);
  EXPECT_EQ(stats->playReallyDurationSecond(), 7u);
  clock.advance(3h);  // the open span is now older than three hours: it adds nothing
  // The open span is now three hours and one second long, so only the 5500 ms of the closed spans
  // remain.
  EXPECT_DOUBLE_EQ(stats->playReallyDuration(), 5500);
}

TEST_F(Statistics, SecondsRoundUp) {
  EXPECT_EQ(stats->playReallyDurationSecond(), 0u);
  begin(6);
  clock.advance(1001ms);
  complete(6);
  // One millisecond past a full second already counts as another second, while no play time at all
  // stays 0.
  EXPECT_EQ(stats->playReallyDurationSecond(), 2u);
}

TEST_F(Statistics, EventOneStartsANewPlayAndParentsFollowHighPriorityEvents) {
  begin(6);
  complete(6);
  // Starting 1 discards what the previous play recorded, so the completed 6 can no longer be
  // found.
  begin(1);
  EXPECT_TRUE(stats->playEvent(6).empty());
  // 1 is still open here, so 2 takes it as its parent, both by number and by object.
  begin(2);
  auto two = stats->unCompletedEvent(2);
  EXPECT_EQ(two->parentEvent, 1);
  EXPECT_EQ(two->parentObj, stats->unCompletedEvent(1));
  complete(1);
  begin(5);
  begin(8);
  EXPECT_EQ(stats->unCompletedEvent(8)->parentEvent, 5);
  complete(5);
  begin(9);
  // The parent 5 has been completed, and 2 and 8, which the test began and did not complete, do
  // not take its place. The result is parent number 0 and a null object.
  EXPECT_EQ(stats->unCompletedEvent(9)->parentEvent, 0);
  EXPECT_EQ(stats->unCompletedEvent(9)->parentObj, nullptr);
}

TEST_F(Statistics, EventSevenEmptiesAfterObserversAndObserversAreWeak) {
  begin(1);
  complete(1);
  begin(7);
  complete(7);
  // The observer still hears of 7, and afterwards the history of 1 is empty.
  EXPECT_EQ(observer->completed, (std::vector<std::int64_t>{1, 7}));
  EXPECT_TRUE(stats->playEvent(1).empty());
  observer.reset();  // a gone observer is simply skipped
  begin(1);
  complete(1);
}

// The 4 begins with nothing else open and so has no parent. Beginning 5 closes it, and since its
// 300 ms are over the 200 ms limit the completion is reported.
TEST_F(Statistics, UnparentedBufferingEndsWhenAPlayStarts) {
  begin(4);
  clock.advance(300ms);
  begin(5);
  EXPECT_EQ(observer->completed, std::vector<std::int64_t>{4});
}

namespace {

// Hands messages directly to the monitor, as if a loader or status component had sent them, and
// collects the commands that come out. Time moves only when a test advances the clock.
struct Reports : ::testing::Test {
  pal::ManualClock clock;
  pal::Clock::Scope scope{clock};
  ScriptedStack stack;
  std::vector<pal::Ref<MZRDataReportCmd>> sent;
  // The sender writes into sent, so sent is declared first and is destroyed after the monitor.
  pal::Ref<KVPPlayerDataReportMonitor> monitor = KVPPlayerDataReportMonitor::monitorWithPlayerManager(
      stack.manager,
      [this](const pal::Ref<MZRDataReportCmd>& cmd) { sent.push_back(cmd); });
  pal::Ref<ZNPPlayerItem> item;

  Reports() {
    // The file name supplies what the reports are checked for: the name "Holiday" and the
    // extension "MKV", with its letter case kept.
    item =
        PlaylistFile::addFile(*stack.manager->playlist(), pal::URL::fileURLWithPath("/m/Holiday.MKV", false));
    stack.controller->loadPlayerItem(item);
    stack.player->setProperty(ZNPPlayerMediaDurationPropertyKey, 90000);
  }
  // A loader's announcement; a load carries the entry being loaded unless told it loads nothing.
  void action(const char* type, unsigned aspect, bool withEntry = true) {
    // In these tests aspect 0 announces that an action starts and 1 that it has completed.
    auto message = ZNPPlayerActionMessage::messageWithPlayerScheme("test", type, aspect);
    // Wrapped in a string so that the text is compared; two plain character pointers would compare
    // addresses.
    if (withEntry && type == std::string(ZNPPlayerLoadMediaActionType)) {
      message->setBody(pal::Value(item));
    }
    monitor->receiveActionMessage(*message, KeyedActor(ZNPPlayerMediaLoaderComponentKey));
  }
  void property(const char* key, pal::Value value) {
    monitor->receivePropertyMessage(*ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(key, value),
                                    KeyedActor(ZNPPlayerStatusComponentKey));
  }
  void error(pal::Ref<pal::Error> error, std::optional<std::string> componentKey) {
    auto message = ZNPPlayerErrorMessage::messageWithError(std::move(error));
    // No key means the error is meant for everyone; a key addresses it to that one component. The
    // sender stays the loader in both cases.
    message->setComponentKey(std::move(componentKey));
    monitor->receiveErrorMessage(*message, KeyedActor(ZNPPlayerMediaLoaderComponentKey));
  }
  // The play events of the play reports sent so far ("A" for an activity report).
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const auto& cmd : sent) {
      // A command that is neither a play nor an activity report is left out of the list.
      if (auto play = std::dynamic_pointer_cast<KVPDataReportPlayerCmd>(cmd)) {
        out.push_back(std::to_string(play->data()->play_event()));
      } else if (std::dynamic_pointer_cast<KVPDataReportActiveCmd>(cmd)) {
        out.push_back("A");
      }
    }
    return out;
  }
  // Searches from the newest command back, because an activity report can follow the play report.
  // The result is null before the first play report, and callers use it without a check.
  pal::Ref<KVPDataReportPlayerData> lastPlay() const {
    for (auto it = sent.rbegin(); it != sent.rend(); ++it) {
      if (auto play = std::dynamic_pointer_cast<KVPDataReportPlayerCmd>(*it)) {
        return play->data();
      }
    }
    return nullptr;
  }
};

}  // namespace

TEST_F(Reports, ANormalPlaySendsStartLoadedAndCompleteWithThePlayTime) {
  action(ZNPPlayerLoadMediaActionType, 0);
  EXPECT_EQ(events(), (std::vector<std::string>{"0", "A"}));
  auto active = std::dynamic_pointer_cast<KVPDataReportActiveCmd>(sent[1]);
  EXPECT_EQ(active->data()->type(), 0);
  EXPECT_EQ(active->data()->filename(), std::optional<std::string>("Holiday"));
  action(ZNPPlayerLoadMediaActionType, 1);
  clock.advance(1200ms);
  property(ZNPPlayerStatusPropertyKey,
           ZNPPlayerStatusValue(ZNPPlayerStatus::Prepared));  // prepared changes no span
  property(ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Playing));
  // Together with the 1200 ms before the Playing status this makes 2500 ms: the play time starts
  // at the completed load, not when playing is announced.
  clock.advance(1300ms);
  property(ZNPPlayerPlayDidCompletePropertyKey, false);  // the flag falling ends nothing
  property(ZNPPlayerPlayDidCompletePropertyKey, true);
  action(ZNPPlayerUnloadMediaActionType, 0);  // the play has ended already: nothing more
  EXPECT_EQ(events(), (std::vector<std::string>{"0", "A", "1", "2"}));
  auto report = lastPlay();
  EXPECT_EQ(report->play_event(), 2);
  EXPECT_EQ(report->playtime(), 3);  // 2.5 s from the completed load, rounded up
  EXPECT_EQ(report->filename(), std::optional<std::string>("Holiday"));
  EXPECT_EQ(report->sExt(), std::optional<std::string>("MKV"));
  EXPECT_EQ(report->duration(), 90000);
  EXPECT_EQ(report->errcode(), std::nullopt);
  // 32 characters leave no room for the dashes of the usual 36-character form, and the next check
  // rules out upper case letters.
  EXPECT_EQ(report->play_guid()->size(), 32u);
  EXPECT_EQ(*report->play_guid(), pal::toLower(*report->play_guid()));
}

// Without a load there is no play to end, so neither the unload nor the completion flag may
// produce a report.
TEST_F(Reports, UnloadingWithoutAStartedPlaySendsNothing) {
  action(ZNPPlayerUnloadMediaActionType, 0);
  property(ZNPPlayerPlayDidCompletePropertyKey, true);
  EXPECT_TRUE(sent.empty());
}

TEST_F(Reports, ALoaderErrorSendsErrorReportWithThreePartCode) {
  action(ZNPPlayerLoadMediaActionType, 0);
  action(ZNPPlayerLoadMediaActionType, 1);
  clock.advance(400ms);
  error(MZRError::errorWithDomain(MZRPlayerErrorDomain, 190, 10, 3),
        std::string(ZNPPlayerMediaLoaderComponentKey));
  // The three are "0", "A" and "1" from the load, so the error added nothing.
  EXPECT_EQ(events().size(), 3u);  // addressed to one component: ignored
  error(MZRError::errorWithDomain(MZRPlayerErrorDomain, 190, 10, 3), std::nullopt);
  auto report = lastPlay();
  EXPECT_EQ(report->play_event(), 3);
  // The codes 190, 10 and 3 are joined with colons in the order they were given, and the 400 ms of
  // play round up to 1 second.
  EXPECT_EQ(report->errcode(), std::optional<std::string>("190:10:3"));
  EXPECT_EQ(report->playtime(), 1);
}

TEST_F(Reports, StoppingEndsThePlayOnceAndTheEmptyLoadAfterItIsNoPlay) {
  action(ZNPPlayerLoadMediaActionType, 0);
  action(ZNPPlayerLoadMediaActionType, 1);
  property(ZNPPlayerStatusPropertyKey, ZNPPlayerStatusValue(ZNPPlayerStatus::Playing));
  clock.advance(2000ms);
  // Stop: the entry is unloaded, then nothing is loaded and the loader refuses that empty load.
  action(ZNPPlayerUnloadMediaActionType, 0);
  // This message carries no entry, so it must not open a new play: no second "0" or "A" follows.
  action(ZNPPlayerLoadMediaActionType, 0, false);
  // An error meant for everyone, like the one that gave report 3 in the test above. The play has
  // already ended here, so it sends nothing, and the last report remains the one for the stop,
  // without an error code.
  error(pal::Error::make(ZNPVortaPlayerErrorDomain, ZNPVortaPlayerRefusedMediaErrorCode), std::nullopt);
  EXPECT_EQ(events(), (std::vector<std::string>{"0", "A", "1", "2"}));
  EXPECT_EQ(lastPlay()->errcode(), std::nullopt);
}

TEST_F(Reports, TwoPlaysCarryOneGuid) {
  action(ZNPPlayerLoadMediaActionType, 0);
  const auto first = *lastPlay()->play_guid();
  // The load was started but not completed, so the first play ends with "2" and has no "1" before
  // it.
  action(ZNPPlayerUnloadMediaActionType, 0);
  action(ZNPPlayerLoadMediaActionType, 0);
  // Compares the start reports of two plays from one monitor. The guid stays the same, so it
  // cannot be used to tell single plays apart.
  EXPECT_EQ(*lastPlay()->play_guid(), first);
  EXPECT_EQ(events(), (std::vector<std::string>{"0", "A", "2", "0", "A"}));
}
