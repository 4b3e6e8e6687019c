// The facade's install from the information keys, its stall switches and the hand-test exception.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/CrashReporter.h"
#include "KivoPlayerMac/crashreporter/crashhandler/VynCrashModule.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockReportManager.h"

namespace {

// Collects log lines for as long as it lives by installing a sink that captures this object's
// address, so it must stay where it was built. The mutex lets a line arrive from a background
// thread while has() searches the list.
struct LogLines {
  std::mutex mutex;
  std::vector<std::string> lines;
  LogLines() {
    VynLog::setSink([this](const std::string& line) {
      std::lock_guard lock(mutex);
      lines.push_back(line);
    });
  }
  // The sink goes first, since it points into this object. Resetting the level to 0 keeps the 5
  // that a test sets, directly or through TavrikDebugEnable, from leaking into the next test.
  ~LogLines() {
    VynLog::setSink({});
    VynLog::setLevel(0);
  }
  // Matches a substring, so whatever else the logger puts on the line does not matter.
  bool has(const std::string& text) {
    std::lock_guard lock(mutex);
    for (const auto& line : lines) {
      if (line.find(text) != std::string::npos) {
        return true;
      }
    }
    return false;
  }
};

TEST(CrashReporterFacadeTest, InstallTakesTheInformationKeysAndNeedsAnApplicationIdText) {
  CrashReporter& reporter = CrashReporter::sharedInstance();
  struct Refused {
    pal::Dictionary info;
    const char* warning;
  };
  // A missing key has its own warning, while a text of blanks and a value that is not text share
  // the other one.
  const Refused refused[] = {
      {{}, "<Warning> Tavrik: Not found TavrikAppIDString field in the .plist of your project."},
      {{{"TavrikAppIDString", pal::Value("   ")}}, "<Warning> Tavrik: TavrikAppIDString is NOT an NSString"},
      {{{"TavrikAppIDString", pal::Value(42)}}, "<Warning> Tavrik: TavrikAppIDString is NOT an NSString"},
  };
  // The refusals have to run before the successful install, because the reporter is one shared
  // instance and refuses a second install even with a good id. Each case gets fresh LogLines, as
  // the last two expect the same warning and an old line would satisfy the check.
  for (const Refused& c : refused) {
    LogLines log;
    EXPECT_FALSE(reporter.install(c.info));
    EXPECT_TRUE(log.has(c.warning)) << c.warning;
    EXPECT_FALSE(reporter.isInstalled());
  }

  LogLines log;
  ASSERT_TRUE(reporter.install({{"TavrikAppIDString", pal::Value(" com.example.app ")},
                                {"TavrikAppChannelString", pal::Value("beta")},
                                {"TavrikAppVersionString", pal::Value("2.0.1")},
                                {"TavrikDebugEnable", pal::Value(true)}}));
  // Installing queues the crash module's start-up work in the background, which reads the module's files;
  // it is done (or waited for) here, so the process never ends while it runs.
  VynCrashModule::sharedInstance()->startUpWork();
  EXPECT_TRUE(reporter.isInstalled());
  const auto model = VynModelBase::getDefualtAnaModel();
  // The id was given with a blank on either side and is stored trimmed.
  EXPECT_EQ(model->appId(), "com.example.app");
  EXPECT_EQ(model->channel(), "beta");
  EXPECT_EQ(model->appVersion(), "2.0.1");
  EXPECT_EQ(VynLog::level(), 5);
  EXPECT_TRUE(log.has("<INFO> <VYN> enable Debug Log"));
  EXPECT_TRUE(log.has("<INFO> <VYN> set Channel to beta from Info.plist"));
  EXPECT_FALSE(reporter.install({{"TavrikAppIDString", pal::Value("com.example.app")}})) << "installed once";
  reporter.uninstall();
}

TEST(CrashReporterFacadeTest, StallSwitchesStartNothingUntilAskedAndTheReportCheckFollowsTheReporterSwitch) {
  CrashReporter& reporter = CrashReporter::sharedInstance();
  VynBlockMonitorManager& monitor = VynBlockMonitorManager::sharedManager();
  LogLines log;
  VynLog::setLevel(5);
  EXPECT_FALSE(reporter.checkBlockDataExistAndReport());
  EXPECT_TRUE(log.has("<WARN> <VYN> BlockReporter: reporter is DISABLE"));

  // The second argument is the reporter switch: false leaves it off, and the call below, which
  // omits it, turns it on. Neither call starts the monitor; only startBlockMonitor() does.
  reporter.enableBlockMonitor(true, false);
  EXPECT_FALSE(monitor.isRunning());
  EXPECT_FALSE(VynBlockReportManager::sharedManager().reporterEnable());
  reporter.enableBlockMonitor(true);
  EXPECT_TRUE(VynBlockReportManager::sharedManager().reporterEnable());
  EXPECT_TRUE(monitor.needFilterRepeat());
  EXPECT_FALSE(monitor.isRunning());
  // With the reporter on and nothing stored, a run starts and finds nothing to send.
  EXPECT_TRUE(reporter.checkBlockDataExistAndReport());

  reporter.startBlockMonitor();
  EXPECT_TRUE(monitor.isRunning());
  reporter.stopBlockMonitor();
  EXPECT_FALSE(monitor.isRunning());
  // Stopping also lets go of the monitor object, not just the running state.
  EXPECT_FALSE(monitor.monitor());
}

// Only pal::Exception is caught here, so an exception of an unrelated type leaves the test body
// and fails the test as well.
TEST(CrashReporterFacadeTest, TheHandTestExceptionIsARangeException) {
  try {
    CrashReporter::sharedInstance().testThrowNSException();
    FAIL() << "nothing thrown";
  } catch (const pal::Exception& exception) {
    EXPECT_EQ(exception.name(), pal::kRangeException);
  }
}

}  // namespace
