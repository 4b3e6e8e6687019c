/*
 * Tests the stall monitor at three levels: its configuration alone, the monitor driven by hand,
 * and a real main-loop stall recorded by a child process. The hand-driven tests stamp run loop
 * activity, advance a manual clock and call checkOnce(), so no dump depends on real time. A fake
 * sampler supplies the main thread's stack and a fake dumper collects the stall lengths. The child
 * test goes through the shared singletons to a file on disk, which the parent decodes and checks.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/VynInfo.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/CrashReporter.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorConfigManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynExpObj.h"
#include "KivoPlayerMac/crashreporter/crashhandler/tests/CrashChild.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/FileUtils.h"

namespace {

using Activity = pal::RunLoop::Activity;
using std::chrono::milliseconds;

// The application's value is in ms, the result in microseconds. Below 500 the value is ignored, so
// 400 gives the strategy's 2500 ms just as 0 does; above 15000 it is cut, so 20000 gives 15000e3.
TEST(BlockMonitorConfigTest, StallTimeoutTakesTheApplicationsWithinBoundsElseTheStrategys) {
  struct Case {
    double user;
    double expectedMicros;
  };
  for (const Case& c :
       {Case{0, 2500e3}, Case{400, 2500e3}, Case{500, 500e3}, Case{800, 800e3}, Case{20000, 15000e3}}) {
    VynBlockMonitorConfigManager config;
    config.setUserRunloopTimeout(c.user);
    EXPECT_EQ(config.runloopTimeout(), c.expectedMicros) << c.user;
  }
}

TEST(BlockMonitorConfigTest, StrategyTakesLimitsOnlyUnderTheirSwitchAndAnAbsentSwitchIsOff) {
  VynBlockMonitorConfigManager config;
  // A fresh configuration has both switches on. The text shows the two switches, then the timeout
  // in ms with its companion limit, then three pairs of limits.
  EXPECT_EQ(config.description(), "{1, 1, {2500, 80}, {[8, 256], [10, 512], [15, 1024]}}");
  config.updateStrategy({{"B1", "1"},
                         {"B2", "1"},
                         {"B3", "3000"},
                         {"B4", "70"},
                         {"B5", "1"},
                         {"B6", "2"},
                         {"B7", "3"},
                         {"B8", "4"},
                         {"B9", "5"},
                         {"B10", "6"}});
  // B3 and B4 fill the first group and B5 to B10 fill the pairs in order, so B5 and B6 become [1,
  // 2].
  EXPECT_EQ(config.description(), "{1, 1, {3000, 70}, {[1, 2], [3, 4], [5, 6]}}");
  EXPECT_EQ(config.runloopTimeout(), 3000e3);
  // No "B1", "B2" not exactly "1": both off, the old timeout and limits stay.
  config.updateStrategy({{"B2", "yes"}, {"B3", "100"}, {"B9", "99"}});
  EXPECT_FALSE(config.isMonitorEnable());
  EXPECT_FALSE(config.isReporterEnable());
  // B3 and B9 were in the map, yet 3000 and 5 are still there: a limit whose switch is off is not
  // taken.
  EXPECT_EQ(config.description(), "{0, 0, {3000, 70}, {[1, 2], [3, 4], [5, 6]}}");
  config.updateStrategy({});  // an empty map changes nothing
  EXPECT_FALSE(config.isMonitorEnable());

  // A received map may carry numbers: they count as their decimal text, so 1 switches on like "1".
  pal::Dictionary received{{"B1", pal::Value(std::int64_t{1})},
                           {"B2", pal::Value(std::string("1"))},
                           {"B3", pal::Value(std::int64_t{900})},
                           {"note", pal::Value(2.5)}};
  const auto texts = VynBlockMonitorConfigManager::textMap(received);
  // The "note" entry does not reach the text map, while integer and string values come out alike.
  EXPECT_EQ(texts, (std::map<std::string, std::string>{{"B1", "1"}, {"B2", "1"}, {"B3", "900"}}));
  config.updateStrategy(texts);
  EXPECT_TRUE(config.isMonitorEnable());
  EXPECT_EQ(config.runloopTimeout(), 900e3);
}

// The monitor driven by hand: the manual clock stands for time, checkOnce() for one wake of its thread.
class BlockMonitorTest : public ::testing::Test {
 protected:
  // Members are built in declaration order, so the clock exists and its scope is in force before
  // the monitor is made.
  BlockMonitorTest() : scope(clock), monitor(config) {
    monitor.setSampler([this](const std::function<void(std::uint64_t)>& address) {
      // The stack is read at each sample, so a test simulates a different stall by assigning
      // mainStack.
      for (std::uint64_t a : mainStack) {
        address(a);
      }
    });
    monitor.setDumper([this](double ms) { dumps.push_back(ms); });
  }

  pal::ManualClock clock;
  pal::Clock::Scope scope;
  VynBlockMonitorConfigManager config;
  VynBlockMonitorManager monitor;
  std::vector<std::uint64_t> mainStack{0x1000, 0x2000};
  std::vector<double> dumps;
};

// The interval grows as the sum of the last two: 500, 1000, 1500, 2500, 4000. The checks fall at
// 2400, 2900, 3400, 4400, 5900 and 8400 ms; the one at 2900 is the first past the timeout and
// gives the single dump.
TEST_F(BlockMonitorTest, OneLongStallDumpsOnceWhileTheIntervalGrowsThenResetsWhenTheLoopSleeps) {
  monitor.observeActivity(Activity::Entry);
  monitor.observeActivity(Activity::BeforeSources);  // a piece of work starts and lasts 10 s
  std::vector<double> intervals;
  double elapsed = 0;
  clock.advance(milliseconds(2400));
  monitor.checkOnce();
  EXPECT_TRUE(dumps.empty()) << "not yet past the 2500 ms timeout";
  elapsed = 2400;
  // Stops before a check that would fall at or after 10 s: from 8400 the next interval of 4000
  // would reach 12400.
  while (elapsed + monitor.monitorIntervalTime() < 10000) {
    const double interval = monitor.monitorIntervalTime();
    clock.advance(milliseconds(static_cast<long>(interval)));
    elapsed += interval;
    monitor.checkOnce();
    // Taken after the check, so each entry is the wait that this check chose for the next one.
    intervals.push_back(monitor.monitorIntervalTime());
  }
  ASSERT_EQ(dumps.size(), 1u);
  EXPECT_GE(dumps[0], 2500);
  // The dump resets the series to 500; the same stack then grows it while the block lasts.
  EXPECT_EQ(intervals, (std::vector<double>{500, 1000, 1500, 2500, 4000}));
  monitor.observeActivity(Activity::BeforeWaiting);  // the work ends, the loop sleeps
  clock.advance(milliseconds(5000));
  monitor.checkOnce();
  // A check that finds the loop asleep puts the interval back from 4000 to 500 and dumps nothing,
  // though 5 s have passed.
  EXPECT_EQ(monitor.monitorIntervalTime(), 500);
  EXPECT_EQ(dumps.size(), 1u);

  // A new stall with another stack is a new dump.
  monitor.observeActivity(Activity::AfterWaiting);
  mainStack = {0x3000};
  clock.advance(milliseconds(3000));
  monitor.checkOnce();
  EXPECT_EQ(dumps.size(), 2u);
}

// One stamp serves all three checks, at 3000, 6000 and 9000 ms. The stack never changes, so with
// the filter on only the first would dump.
TEST_F(BlockMonitorTest, WithoutTheRepeatFilterEveryCheckOfAStallDumps) {
  monitor.setNeedFilterRepeat(false);
  monitor.observeActivity(Activity::BeforeSources);
  for (int i = 0; i < 3; ++i) {
    clock.advance(milliseconds(3000));
    monitor.checkOnce();
  }
  EXPECT_EQ(dumps.size(), 3u);
}

TEST_F(BlockMonitorTest, NoStallBeforeAnyActivityWhileAsleepOrInTheBackground) {
  clock.advance(milliseconds(10000));
  EXPECT_FALSE(monitor.checkRunLoopTimeout()) << "no stamp yet";
  monitor.observeActivity(Activity::BeforeWaiting);
  clock.advance(milliseconds(10000));
  EXPECT_FALSE(monitor.checkRunLoopTimeout()) << "the loop sleeps";
  monitor.observeActivity(Activity::AfterWaiting);
  monitor.observeAppDidEnterBackground();
  clock.advance(milliseconds(10000));
  monitor.checkOnce();
  EXPECT_TRUE(dumps.empty());
  monitor.observeAppDidBecomeActive();
  // The clock has not moved since the application became active: the dump rests on the
  // AfterWaiting stamp, by now 10 s old. Going to the background holds the checks back but leaves
  // the stamp alone.
  monitor.checkOnce();
  EXPECT_EQ(dumps.size(), 1u);
}

// The observers as start() registers them, without the monitoring thread, whose checks would race the test's.
TEST_F(BlockMonitorTest, LifecycleNoticesPauseAndResumeTheChecks) {
  auto& center = pal::NotificationCenter::defaultCenter();
  monitor.addNotificationObservers();
  monitor.observeActivity(Activity::BeforeSources);
  clock.advance(milliseconds(3000));
  // The stall is already 3000 ms old, past the 2500 ms timeout, so only the pause can keep the
  // next check from dumping.
  center.post(kVynApplicationDidResignActiveNotification);
  monitor.checkOnce();
  EXPECT_TRUE(dumps.empty());
  center.post(kVynApplicationWillBecomeActiveNotification);
  monitor.checkOnce();
  EXPECT_EQ(dumps.size(), 1u);
  // The default center outlives this monitor, so the observers are taken off before the test ends.
  monitor.removeNotificationObservers();
  center.post(kVynApplicationDidResignActiveNotification);  // no longer observed
  clock.advance(milliseconds(3000));
  // A new stack gets past the repeat filter. The second dump then shows that the last notice did
  // not pause the monitor.
  mainStack = {0x4000};
  monitor.checkOnce();
  EXPECT_EQ(dumps.size(), 2u);
}

TEST_F(BlockMonitorTest, StartsOnlyWhenSwitchedOnAndAllowedAndStopsItsThread) {
  std::vector<std::string> lines;
  VynLog::setLevel(5);
  VynLog::setSink([&](const std::string& line) { lines.push_back(line); });
  // The configuration allows monitoring by default, but start() also needs the application's own
  // switch, which toggleBlockMonitor sets.
  monitor.start();
  EXPECT_FALSE(monitor.isRunning());
  EXPECT_EQ(lines.back(), "<INFO> <VYN> BlockMonitor: monitor is stop.");

  monitor.toggleBlockMonitor(true);
  EXPECT_TRUE(monitor.isRunning());
  // B1 is absent and so counts as off; B2 alone does not allow monitoring.
  config.updateStrategy({{"B2", "1"}});  // the strategy forbids monitoring: a start now stops
  monitor.start();
  EXPECT_FALSE(monitor.isRunning());
  // With the strategy ignored the same start() succeeds, although the configuration still has
  // monitoring off.
  monitor.setIgnoreRemoteStrategy(true);
  monitor.start();
  EXPECT_TRUE(monitor.isRunning());
  monitor.toggleBlockMonitor(false);
  EXPECT_FALSE(monitor.isRunning());
  monitor.toggleBlockMonitor(true);
  pal::NotificationCenter::defaultCenter().post(kVynApplicationWillTerminateNotification);
  EXPECT_FALSE(monitor.isRunning());
  // The sink holds a reference to the local lines, so it must be replaced before they go out of
  // scope.
  VynLog::setSink({});
  VynLog::setLevel(0);
}

// The main thread sleeps in one place for the whole block, so every sample shows the same stack.
__attribute__((noinline)) void blockTheMainThread(std::chrono::milliseconds duration) {
  // Whole seconds and the rest are split because nanosleep accepts only nanoseconds below one
  // second: 1500 ms becomes 1 s and 500000000 ns.
  timespec left{static_cast<time_t>(duration.count() / 1000),
                static_cast<long>(duration.count() % 1000) * 1000000};
  // A signal ends nanosleep early and leaves the remaining time in left, so the loop sleeps on for
  // just that long.
  while (nanosleep(&left, &left) != 0) {
  }
}

std::vector<std::filesystem::path> dumpFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  std::error_code error;
  // With the error code a folder that does not exist yet gives an empty list instead of an
  // exception; callers poll before the first record may have been written.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    if (entry.path().filename().string().starts_with("BlockDump_")) {
      files.push_back(entry.path());
    }
  }
  return files;
}

// The program's own main run loop stalls in a child process; the monitor, switched on through the
// facade, writes the stall record to disk. Switched off (the default) nothing is written.
TEST(BlockMonitorStallTest, ARealMainThreadStallGivesOneRecordOfEveryThreadOnlyWhenSwitchedOn) {
  struct Case {
    bool switchedOn;
    std::chrono::milliseconds block;
    std::size_t records;
  };
  // Both blocks exceed the 500 ms timeout set below, so in the second case only the switch
  // explains the missing record.
  for (const Case& c :
       {Case{true, std::chrono::milliseconds(3000), 1}, Case{false, std::chrono::milliseconds(1500), 0}}) {
    const std::filesystem::path home =
        std::filesystem::path(::testing::TempDir()) /
        ("block-monitor-" + std::to_string(getpid()) + (c.switchedOn ? "-on" : "-off"));
    std::filesystem::remove_all(home);
    const std::filesystem::path folder = home / "kivoplayer" / "com.wexmoor.vyn" / "BlockDumpData";
    const crashtest::ChildEnd end = crashtest::runInChild([&] {
      // Set before the first sharedInstance() call, so that paths worked out from it land in the
      // test's folder. Being in the child, it leaves the parent's environment alone.
      setenv("XDG_STATE_HOME", home.c_str(), 1);
      CrashReporter& reporter = CrashReporter::sharedInstance();
      reporter.setBlockMonitorJudgementLoopTimeout(500);
      reporter.setBlockMonitorRemoteStrategyIgnored(true);
      if (c.switchedOn) {
        reporter.enableBlockMonitor(true);
      }
      if (c.switchedOn) {
        reporter.startBlockMonitor();
      } else {
        VynBlockMonitorManager::sharedManager().start();  // what the crash module asks after install
      }
      CHILD_CHECK(VynBlockMonitorManager::sharedManager().isRunning() == c.switchedOn);
      bool done = false;
      // Both tasks run on the main loop in the order queued, so done turns true only after the
      // block has ended and runUntil covers the whole stall.
      pal::RunLoop::main().perform([&] { blockTheMainThread(c.block); });
      pal::RunLoop::main().perform([&] { done = true; });
      pal::RunLoop::main().runUntil([&] { return done; });
      // Stopped before the wait below, whose sleeps also hold up the main thread.
      reporter.stopBlockMonitor();
      // The record is written on a global queue: give it a moment.
      for (int i = 0; i < 100 && dumpFiles(folder).size() < c.records; ++i) {
        blockTheMainThread(std::chrono::milliseconds(50));
      }
    });
    ASSERT_FALSE(end.signaled) << end.signal;
    ASSERT_EQ(end.exitStatus, 0);
    const auto files = dumpFiles(folder);
    // Exactly one file although the stall lasts six times the timeout: the repeat filter works on
    // real samples too.
    ASSERT_EQ(files.size(), c.records) << (c.switchedOn ? "on" : "off");
    if (c.records == 0) {
      continue;
    }
    const auto bytes = pal::FileUtils::readFile(files[0]);
    ASSERT_TRUE(bytes);
    pal::Ref<VynExpObj> record = VynExpObj::make();
    ASSERT_TRUE(record->setEncodeData(*bytes));
    EXPECT_EQ(record->crashType(), "103");
    EXPECT_EQ(record->exceptionType(), "NotSmoothFrameException");
    EXPECT_EQ(record->causedBy(), "There are some notsmooth frames in the main thread");
    EXPECT_FALSE(record->callStack().value_or("").empty()) << "the main thread's frames";
    bool mainListed = false;
    bool monitorListed = false;
    ASSERT_TRUE(record->allStacks());
    for (const auto& [key, lines] : *record->allStacks()) {
      // A key starting with "0|" marks the main thread, and its lines must equal the record's own
      // call stack. A match on any entry is enough, so the order of the map does not matter.
      mainListed = mainListed || (key.starts_with("0|") && lines == record->callStack());
      // The key ends with the thread's name, here 15 characters, the longest that Linux keeps.
      monitorListed = monitorListed || key.ends_with("|BlockMonitorThr");
    }
    EXPECT_TRUE(mainListed);
    EXPECT_TRUE(monitorListed);
    EXPECT_GE(record->allStacks()->size(), 2u);
    std::filesystem::remove_all(home);
  }
}

}  // namespace
