// Stall reports: today's counters and the budget they leave, the ageing of stall records, and upload runs
// against a service on 127.0.0.1 (the budget, undecodable records, only a success removing and booking).
// Customized exceptions reported through the facade reach the service with their own fields.

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/VynInfo.h"
#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynSettings.h"
#include "KivoPlayerMac/crashreporter/crashhandler/CrashReporter.h"
#include "KivoPlayerMac/crashreporter/crashhandler/VynCrashModule.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorConfigManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockReportManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynReportTask.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynSandboxManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashModuleLink.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashUploadHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynFilePersistHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/tests/TransportTestService.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/PropertyList.h"
#include "tests/support/TempDir.h"

namespace {

// Collects the component's log lines at full level for the life of the object.
class LogCapture {
 public:
  // The sink holds a pointer to this object, so the capture must stay in place while it is
  // installed. Create it just before the step whose lines matter, since nothing logged earlier is
  // seen.
  LogCapture() {
    VynLog::setLevel(5);
    VynLog::setSink([this](const std::string& line) {
      // Files are removed by background work that logs its outcome, so a line can arrive on
      // another thread while the test is searching the list.
      std::lock_guard lock(mutex_);
      lines_.push_back(line);
    });
  }
  ~LogCapture() {
    // Taking the sink away comes first in the destructor, while the list and its mutex still
    // exist. The level then goes to 0, whatever it was before the capture.
    VynLog::setSink({});
    VynLog::setLevel(0);
  }
  // A match anywhere within one line counts, so a text ending in a number also matches a longer
  // number: "360" would be found in "3600". A text spread over two lines is not found.
  bool contains(const std::string& text) const {
    std::lock_guard lock(mutex_);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const std::string& line) { return line.find(text) != std::string::npos; });
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

// Numbers are stored as strings, including the day key. The helper must return void because
// ASSERT_TRUE leaves by a plain return. That return ends just this helper, and the calling test
// carries on.
void writeCounters(const std::filesystem::path& path, const std::map<std::string, std::string>& counters) {
  pal::Dictionary dictionary;
  for (const auto& [key, value] : counters) {
    dictionary[key] = pal::Value(value);
  }
  ASSERT_TRUE(pal::PropertyList::writeFile(path, pal::Value(dictionary), pal::PropertyListFormat::Xml));
}

TEST(BlockReportConfigTest, TodaysCountersBoundTheBudgetAndAnotherDaysCountersStartEmpty) {
  testsupport::TempDir dir{"block-counters"};
  const auto path = dir.path() / "BlockTodayConfig.plist";
  const std::string today = VynBlockMonitorConfigManager::keyOfToday();
  // The day key is a time in seconds on a whole multiple of 86400, which is midnight UTC. The next
  // check allows a full 86400 seconds, so the test still passes if midnight falls between making
  // the key and reading the clock.
  EXPECT_EQ(std::stoll(today) % 86400, 0);
  EXPECT_LE(std::time(nullptr) - std::stoll(today), 86400);
  struct Case {
    std::map<std::string, std::string> counters;
    bool wifi;
    std::int64_t budget;
    const char* log;
  };
  // The budget falls to 0 when both the report count and the kilobytes have reached their limits:
  // 15 and 15360 on Wi-Fi, 10 and 5120 otherwise. With 15 reports but 15000 KB the full 1048576
  // bytes remain, and the log names the 360 KB left (15360 - 15000). Likewise 9 reports with 9999
  // KB still leave 524288. Counters dated 86400 belong to another day and do not count.
  const Case cases[] = {
      {{{"block_today_config", today}, {"B9", "14"}, {"B10", "14000"}}, true, 1048576, nullptr},
      {{{"block_today_config", today}, {"B9", "15"}, {"B10", "15360"}}, true, 0, nullptr},
      {{{"block_today_config", today}, {"B9", "15"}, {"B10", "15000"}},
       true,
       1048576,
       "<WARN> <VYN> WiFi residual traffic: 360"},
      {{{"block_today_config", "86400"}, {"B9", "15"}, {"B10", "15360"}}, true, 1048576, nullptr},
      {{{"block_today_config", today}, {"B7", "10"}, {"B8", "5120"}}, false, 0, nullptr},
      {{{"block_today_config", today}, {"B7", "9"}, {"B8", "9999"}}, false, 524288, nullptr},
  };
  for (const Case& c : cases) {
    writeCounters(path, c.counters);
    // A fresh capture for each case keeps a line logged by an earlier case from satisfying this
    // one.
    LogCapture log;
    VynBlockMonitorConfigManager config([&] { return path; });
    config.loadTodayConfig();
    EXPECT_EQ(config.isLimitToReport(true, c.wifi), c.budget) << c.counters.at("block_today_config");
    if (c.log) {
      EXPECT_TRUE(log.contains(c.log));
    }
    // This holds for the row dated 86400 too: loading replaces an old day key with today's instead
    // of keeping it.
    EXPECT_EQ(config.configValueForKey("block_today_config"), std::stoll(today));
  }
  // Unreachable: the mobile traffic limit, whatever is counted.
  VynBlockMonitorConfigManager config([&] { return path; });
  EXPECT_EQ(config.isLimitToReport(false, false), 524288);
}

TEST(BlockReportConfigTest, BookingCountsReportsAndKilobytesPerNetworkAndIsKeptOnDisk) {
  testsupport::TempDir dir{"block-booking"};
  const auto path = dir.path() / "BlockTodayConfig.plist";
  {
    // The first manager lives in a block of its own, so the values read further down can come only
    // from the file and not from its memory.
    VynBlockMonitorConfigManager config([&] { return path; });
    config.loadTodayConfig();
    config.updateTodayConfig(2048, -1);  // unknown network
    config.updateTodayConfig(0, 0);      // nothing sent
    EXPECT_EQ(config.configValueForKey("B9"), 0);
    // Kilobytes are rounded down. This booking of 4072 bytes and the next of 2048 make 6120 bytes,
    // which B10 shows as 5; the 5000 bytes booked as type 1 show as 4 in B8.
    config.updateTodayConfig(3 * 1024 + 1000, 0);
    config.updateTodayConfig(2048, 0);
    config.updateTodayConfig(5000, 1);
    config.updateTodayConfig(5000, 7);  // another type books nothing
    EXPECT_EQ(config.configValueForKey("B9"), 2);
    EXPECT_EQ(config.configValueForKey("B10"), 5);
    EXPECT_EQ(config.configValueForKey("B7"), 1);
    EXPECT_EQ(config.configValueForKey("B8"), 4);
    EXPECT_EQ(config.configValueForKey(""), 0);
    config.testNetworkType(2);  // books as the other network from now on
    // Type 0 is passed, but the override sends it to the other pair: B7 goes from 1 to 2 and B8
    // from 4 to 5, while B9 stays at 2. The reloaded manager confirms all three.
    config.updateTodayConfig(1024, 0);
    EXPECT_EQ(config.configValueForKey("B7"), 2);
    // Bookings reach the disk in the background. Without this wait the second manager could load a
    // file that lacks the latest of them.
    config.waitForPendingWrites();
  }
  VynBlockMonitorConfigManager reloaded([&] { return path; });
  EXPECT_EQ(reloaded.configValueForKey("B9"), 0) << "nothing before loading";
  reloaded.loadTodayConfig();
  EXPECT_EQ(reloaded.configValueForKey("B9"), 2);
  EXPECT_EQ(reloaded.configValueForKey("B7"), 2);
  EXPECT_EQ(reloaded.configValueForKey("B8"), 5);
}

// The time goes into both the file name and the record's uid, so a test can tell which file a sent
// record came from. The stack makes up nearly the whole file, so stackBytes in effect sets how
// much of the upload budget the record takes.
std::filesystem::path writeRecordFile(const std::filesystem::path& folder,
                                      const std::string& time,
                                      std::size_t stackBytes) {
  pal::Ref<VynExpObj> record = VynExpObj::make();
  record->setCrashType(std::string("103"));
  record->setExceptionType(std::string("NotSmoothFrameException"));
  record->setExpUid("UID-" + time);
  record->setCallStack(std::string(stackBytes, 'f'));
  const auto path = folder / ("BlockDump_" + time);
  EXPECT_TRUE(pal::FileUtils::writeFileAtomically(path, record->encodeData()));
  return path;
}

// Works on its own copy of the list, so the caller's full paths stay usable. Dropping the folder
// lets a test compare against plain file names.
std::vector<std::filesystem::path> names(std::vector<std::filesystem::path> paths) {
  for (auto& path : paths) {
    path = path.filename();
  }
  return paths;
}

TEST(BlockReportSandboxTest, RecordsAreAnsweredNewestFirstAndRemovedOnceOlderThanThreeDays) {
  testsupport::TempDir dir{"block-sandbox"};
  VynSandboxManager sandbox(dir.path());
  const auto folder = sandbox.directoryBlockData();
  EXPECT_EQ(folder, dir.path() / "com.wexmoor.vyn" / "BlockDumpData");
  EXPECT_EQ(std::filesystem::status(folder).permissions(), std::filesystem::perms(0755));
  writeRecordFile(folder, "2024-05-01-13-45-07.123", 10);
  writeRecordFile(folder, "2024-05-03-09-00-00.000", 10);
  writeRecordFile(folder, "2024-05-02-23-59-59.999", 10);
  // The counters file exists once its path has been asked for and lies in the same folder as the
  // records, so the steps below can show which operations pass over it and which take it.
  const auto counters = sandbox.filePathOfTodayConfig();
  EXPECT_TRUE(std::filesystem::exists(counters));
  const std::vector<std::filesystem::path> newestFirst{"BlockDump_2024-05-03-09-00-00.000",
                                                       "BlockDump_2024-05-02-23-59-59.999",
                                                       "BlockDump_2024-05-01-13-45-07.123"};
  // The files were written in the order 1, 3, 2 May, so this order follows the times in their
  // names and not the order of writing.
  EXPECT_EQ(names(sandbox.searchBlockDumpDataFile()), newestFirst);
  // The names say 2024, yet nothing is removed under the real clock: a record's age is not taken
  // from its name.
  EXPECT_EQ(sandbox.deleteBlockData()->size(), 0u) << "nothing is old yet";

  const std::int64_t now = std::time(nullptr);
  // The clock is moved instead of the files. A margin of 60 seconds on either side of the
  // three-day limit keeps a slow test run from crossing it by accident.
  sandbox.setWallClock([now] { return now + VynSandboxManager::kKeepSeconds - 60; });
  EXPECT_EQ(sandbox.searchBlockDumpDataFile().size(), 3u) << "still within three days";
  sandbox.setWallClock([now] { return now + VynSandboxManager::kKeepSeconds + 60; });
  EXPECT_TRUE(sandbox.searchBlockDumpDataFile().empty());
  // The search leaves old records out of its answer at once but deletes them in the background, so
  // the files can be checked only after this wait.
  sandbox.waitForPendingWork();
  EXPECT_FALSE(std::filesystem::exists(folder / newestFirst[0]));
  EXPECT_TRUE(std::filesystem::exists(counters)) << "the search takes only stall records";
  // The clean-up takes every old entry of the folder and answers what it removed.
  const auto removed = sandbox.deleteBlockData();
  ASSERT_TRUE(removed);
  // The counters file is the one entry left, because the search above has already removed the
  // three records.
  EXPECT_EQ(names(*removed), std::vector<std::filesystem::path>{"BlockTodayConfig.plist"});
}

TEST(BlockReportSandboxTest, RemovingFilesLogsEachOutcome) {
  testsupport::TempDir dir{"block-remove"};
  VynSandboxManager sandbox(dir.path());
  const auto present = writeRecordFile(sandbox.directoryBlockData(), "2024-05-01-00-00-00.000", 10);
  const auto missing = sandbox.directoryBlockData() / "BlockDump_missing";
  LogCapture log;
  // The missing file comes first to show that a failed removal does not stop the ones after it.
  sandbox.removeFiles({missing, present});
  sandbox.waitForPendingWork();
  EXPECT_FALSE(std::filesystem::exists(present));
  EXPECT_TRUE(log.contains("<WARN> <VYN> SandboxManager: fail to remove the file: " + missing.string()));
  EXPECT_TRUE(log.contains("<INFO> <VYN> SandboxManager: success remove the file: " + present.string()));
}

class ReportLink : public VynCrashModuleLink {
 public:
  explicit ReportLink(std::string url) : url_(std::move(url)) {}
  // Answers just the crash address, which is where stall reports are sent too; any other kind gets
  // no address. Together with the missing strategy and local database, this leaves the test server
  // as the one thing a run depends on.
  std::optional<std::string> targetUrl(int kind) const override {
    return kind == kCrashUrl ? std::optional<std::string>(url_) : std::nullopt;
  }
  pal::Ref<VynLocalStrategy> localStrategy() const override { return nullptr; }
  bool hasLocalDB() const override { return false; }
  void processStrategy(const pal::Ref<VynLocalStrategy>&) override {}

 private:
  std::string url_;
};

// The fields of one sent record that the tests look at.
struct SentRecord : analyticskel::ZweStructBase {
  std::string crashType;
  std::string exceptionType;
  std::string causedBy;
  std::string callStack;
  std::string expUid;
  std::map<std::string, std::string> userMap;
  void writeTo(analyticskel::ZweOutputStream&) const override {}
  // The gaps between the tag numbers are fields the tests do not look at. The map at tag 18 is the
  // only one read with false, so tests look for a key before taking its value.
  void readFrom(analyticskel::ZweInputStream& is) override {
    is.read(crashType, 0, true);
    is.read(exceptionType, 2, true);
    is.read(causedBy, 3, true);
    is.read(callStack, 6, true);
    is.read(expUid, 8, true);
    is.read(userMap, 18, false);
  }
};

// Undoes the packing of an upload body: one leading byte is stepped over, then come the number of
// records and the records themselves, each read with tag 0. The result keeps the order in which
// they were sent.
std::vector<SentRecord> recordsIn(const std::vector<std::uint8_t>& body) {
  EXPECT_FALSE(body.empty());
  analyticskel::ZweInputStream is(body.data() + 1, body.size() - 1);
  std::int32_t count = 0;
  is.read(count, 0, true);
  std::vector<SentRecord> records(static_cast<std::size_t>(count));
  for (auto& record : records) {
    is.read(record, 0, true);
  }
  return records;
}

// Requests with another command are left out, so this list can be shorter than service.requests().
// Arrival order is kept: index 1 is the second upload and back() the latest.
std::vector<crashtest::DecodedRequest> uploadsTo(const crashtest::TestService& service) {
  std::vector<crashtest::DecodedRequest> found;
  for (const auto& posted : service.requests()) {
    auto decoded = crashtest::decodeRequest(posted.bytes, VynSettings::requestCipherKey());
    if (decoded.cmd == 630) {
      found.push_back(std::move(decoded));
    }
  }
  return found;
}

// The order of the members matters. The config asks the sandbox for its path, and the manager is
// built on the sandbox, the config and the center, so each must be declared after what it uses.
// Destruction runs the other way, with the manager going first and the folder last.
struct BlockReportRunTest : ::testing::Test {
  testsupport::TempDir dir{"block-report"};
  crashtest::TestService service;
  VynSandboxManager sandbox{dir.path()};
  VynBlockMonitorConfigManager config{[this] { return sandbox.filePathOfTodayConfig(); }};
  pal::NotificationCenter center;
  VynBlockReportManager manager{sandbox, config, center};

  void SetUp() override {
    VynModelBase::getDefualtAnaModel();  // the environment the request headers are filled from
    VynCrashModuleLink::setShared(std::make_shared<ReportLink>(service.url("/stalls")));
  }
  void TearDown() override {
    // Background removals and counter writes must end before the members and the temporary folder
    // go away. The shared link is process-wide, so it is cleared to keep a later test from posting
    // to this test's stopped service.
    sandbox.waitForPendingWork();
    config.waitForPendingWrites();
    VynCrashModuleLink::setShared(nullptr);
  }
  // Sets the answer for the requests that follow, until it is called again. Result 0 is a success;
  // the tests use 1 for a refusal.
  void answerWith(std::int8_t result) {
    service.setHandler([result](const crashtest::PostedRequest&, httplib::Response& res) {
      res.set_content(crashtest::answerBytes(result, 630), "application/octet-stream");
    });
  }
  // Runs the main loop until the run has had its answer.
  void waitForRun(std::size_t uploads) {
    // The count covers the requests since the test began, so a second run waits for 2, not 1.
    // Seeing the request is not enough: the task must also have stopped, or the checks would run
    // before its answer was handled.
    crashtest::runMainLoopUntil(
        [&] { return service.requests().size() >= uploads && !manager.reportTask()->isRunning(); });
    sandbox.waitForPendingWork();
  }
};

TEST_F(BlockReportRunTest, ARunSendsWhatFitsTheBudgetAndOnlyASuccessRemovesItAndBooksTheTraffic) {
  const auto folder = sandbox.directoryBlockData();
  const auto big = writeRecordFile(folder, "2024-05-04-00-00-00.000", 800 * 1024);
  const auto broken = folder / "BlockDump_2024-05-03-00-00-00.000";
  // The name places this file between the big and the middle record, so the run meets it before
  // the budget is used up.
  testsupport::writeFile(broken, "not a record");
  const auto middle = writeRecordFile(folder, "2024-05-02-00-00-00.000", 300 * 1024);
  // Together with the big record this one would fit (900 KB), but it is not sent in the first run.
  // Records are taken from the newest on, and the 300 KB record before it (1100 KB) already ends
  // the selection.
  const auto small = writeRecordFile(folder, "2024-05-01-00-00-00.000", 100 * 1024);

  EXPECT_FALSE(manager.checkLocalDataAndReport()) << "the reporter is off until switched on";
  manager.enableReporter(true);

  answerWith(1);
  ASSERT_TRUE(manager.checkLocalDataAndReport());
  waitForRun(1);
  auto sent = uploadsTo(service);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(service.requests()[0].path, "/stalls");
  auto records = recordsIn(sent[0].body);
  ASSERT_EQ(records.size(), 1u) << "800 KB taken, the next would pass 1024 KB";
  EXPECT_EQ(records[0].crashType, "103");
  EXPECT_EQ(records[0].expUid, "UID-2024-05-04-00-00-00.000");
  EXPECT_FALSE(std::filesystem::exists(broken)) << "a record that does not decode is removed";
  EXPECT_TRUE(std::filesystem::exists(big)) << "a refused upload keeps its records";
  EXPECT_EQ(config.configValueForKey("B9"), 0);

  answerWith(0);
  // The refused record is still on disk and still the newest, so this run sends the same one
  // again.
  ASSERT_TRUE(manager.checkLocalDataAndReport());
  waitForRun(2);
  sent = uploadsTo(service);
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(recordsIn(sent[1].body).size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(big));
  EXPECT_TRUE(std::filesystem::exists(middle));
  EXPECT_TRUE(std::filesystem::exists(small));
  EXPECT_EQ(config.configValueForKey("B9"), 1) << "one report over Wi-Fi";
  // A lower bound, because the booked traffic need not equal the 800 KB stack exactly.
  EXPECT_GE(config.configValueForKey("B10"), 800);

  // The two that remain fit one run together.
  ASSERT_TRUE(manager.checkLocalDataAndReport());
  waitForRun(3);
  EXPECT_EQ(recordsIn(uploadsTo(service)[2].body).size(), 2u);
  EXPECT_TRUE(sandbox.searchBlockDumpDataFile().empty());
  // The counter rises by one for each upload, not for each record: two records went out together
  // here.
  EXPECT_EQ(config.configValueForKey("B9"), 2);
}

TEST_F(BlockReportRunTest, ForegroundUploadsOnlyAfterTheApplicationHadResignedAndTerminateEndsRuns) {
  writeRecordFile(sandbox.directoryBlockData(), "2024-05-01-00-00-00.000", 1000);
  manager.enableReporter(true);
  // Makes the manager listen to the center. The other tests skip this and ask for a run directly.
  manager.start();
  // Becoming active without having resigned first, as at launch, must not start a run.
  center.post(kVynApplicationWillBecomeActiveNotification);
  EXPECT_FALSE(manager.reportTask()->isRunning());
  center.post(kVynApplicationWillResignActiveNotification);
  center.post(kVynApplicationWillBecomeActiveNotification);
  waitForRun(1);
  EXPECT_EQ(uploadsTo(service).size(), 1u);
  EXPECT_TRUE(sandbox.searchBlockDumpDataFile().empty());

  center.post(kVynApplicationWillTerminateNotification);
  // The task is gone after termination, so waitForRun, which asks the task whether it is running,
  // cannot be used from here on.
  EXPECT_EQ(manager.reportTask(), nullptr);
  EXPECT_FALSE(manager.checkLocalDataAndReport());
}

TEST_F(BlockReportRunTest, NoRunOnceTodaysLimitsAreUsedUp) {
  writeRecordFile(sandbox.directoryBlockData(), "2024-05-01-00-00-00.000", 1000);
  // Both limits are reached, which gives a budget of 0. The file is written before the reporter is
  // switched on because the test never loads the config itself.
  writeCounters(
      sandbox.filePathOfTodayConfig(),
      {{"block_today_config", VynBlockMonitorConfigManager::keyOfToday()}, {"B9", "15"}, {"B10", "15360"}});
  manager.enableReporter(true);
  LogCapture log;
  EXPECT_FALSE(manager.checkLocalDataAndReport());
  EXPECT_TRUE(log.contains("<WARN> <VYN> BlockReporter: report traffic up to the limit"));
  EXPECT_TRUE(service.requests().empty());
}

// Errors and exceptions the application reports through the facade are stored under their own crash type
// and reach the service with the reported name, reason, stack and extra values.
TEST(CustomizedExceptionUploadTest, ReportsThroughTheFacadeReachTheServiceWithTheirFields) {
  crashtest::TestService service;
  // The facade, store and upload handler are process-wide, so the address is set on the shared
  // module and not through a fixture.
  VynCrashModule::sharedInstance()->setLocalUrl(service.url());
  CrashReporter& reporter = CrashReporter::sharedInstance();
  ASSERT_TRUE(reporter.installWithAppkey(std::string("com.example.player")));
  const auto store = VynFilePersistHandler::sharedInstance();
  const auto handler = VynCrashUploadHandler::sharedInstance();

  struct Case {
    std::function<void()> report;
    std::string crashType;
    std::string name;
    std::string causedBy;
    std::string stackLine;
    std::pair<std::string, std::string> extra;
  };
  // The first row's leading 4 arrives as crash type 104, and its second stack line is checked to
  // show that the whole text is kept. In the second row the reason loses its surrounding blanks, "
  // saving failed\t" becoming "[saving failed]", and the empty stack line means that the stack is
  // not checked.
  const Case cases[] = {
      {[&] {
         reporter.reportException(4, std::string("NullReferenceException"), std::string("player is null"),
                                  std::string("at Game.Update()\nat Game.Loop()"),
                                  CrashReporter::ExtraInfo{{"scene", "menu"}}, false);
       },
       "104",
       "NullReferenceException",
       "player is null",
       "at Game.Loop()",
       {"scene", "menu"}},
      {[&] {
         reporter.reportError(pal::Error::make("NSCocoaErrorDomain", 4), std::string("  saving failed\t"),
                              CrashReporter::ExtraInfo{{"file", "a.mkv"}});
       },
       "102",
       "NSError(NSCocoaErrorDomain:4)",
       "\n\n***[saving failed]",
       "",
       {"file", "a.mkv"}},
  };
  // The service keeps the requests of earlier cases, so the number to wait for grows by one with
  // each case.
  std::size_t expected = 0;
  for (const Case& c : cases) {
    c.report();
    // A report is stored in the background. An upload asked for before it is in the store would
    // find nothing to send.
    crashtest::runMainLoopUntil([&] { return store->hasCrash(); });
    ++expected;
    ASSERT_TRUE(reporter.checkAndUpload());
    crashtest::runMainLoopUntil(
        [&] { return uploadsTo(service).size() >= expected && !handler->isUploading(); });
    const auto sent = uploadsTo(service);
    ASSERT_EQ(sent.size(), expected);
    EXPECT_EQ(sent.back().productId, "com.example.player");
    const auto records = recordsIn(sent.back().body);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].crashType, c.crashType);
    EXPECT_EQ(records[0].exceptionType, c.name);
    // A search and not a comparison, since the stored reason may carry more text around the
    // reported one.
    EXPECT_NE(records[0].causedBy.find(c.causedBy), std::string::npos) << records[0].causedBy;
    if (!c.stackLine.empty()) {
      EXPECT_NE(records[0].callStack.find(c.stackLine), std::string::npos) << records[0].callStack;
    }
    // A missing key is compared as an empty string, so the check fails with a readable message
    // where at() would throw.
    EXPECT_EQ(records[0].userMap.count(c.extra.first) ? records[0].userMap.at(c.extra.first) : "",
              c.extra.second);
    // Without this wait the next case could take the old record for its own: hasCrash() would be
    // true at once, and the upload might not hold exactly one record.
    crashtest::runMainLoopUntil([&] { return !store->hasCrash(); });  // removed once sent
  }
  reporter.uninstall();
}

}  // namespace
