// Launch summaries and their report, on a manual clock against a service on 127.0.0.1: cold and hot
// starts with the last active period, the 6 h and 10-summary rules, the newest 100 sent as command 640
// after 2 s with one retry, and a second report within the wait that replaces the pending one.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/model/VynProtocolDataRegister.h"
#include "KivoPlayerMac/crashreporter/common/tests/Hex.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynAppLifecycleManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashModuleLink.h"
#include "KivoPlayerMac/crashreporter/crashhandler/tests/TestSettings.h"
#include "KivoPlayerMac/crashreporter/crashhandler/tests/TransportTestService.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// The time in milliseconds that the start of the manual clock stands for.
constexpr std::int64_t kBase = 1'700'000'000'000;

// Takes the place of the shared module link: it gives out the summary address, hands over the
// strategy a test has set and collects each strategy that arrives with an answer.
class SummaryLink : public VynCrashModuleLink {
 public:
  std::optional<std::string> summaryUrl;
  // Null unless a test sets it, which is the state before any strategy is known.
  pal::Ref<VynLocalStrategy> strategy;
  std::vector<pal::Ref<VynLocalStrategy>> processed;
  std::optional<std::string> targetUrl(int kind) const override {
    // Any other kind of address is answered with none, so nothing but summaries can be sent
    // through this link.
    return kind == kSummaryUrl ? summaryUrl : std::nullopt;
  }
  pal::Ref<VynLocalStrategy> localStrategy() const override { return strategy; }
  bool hasLocalDB() const override { return false; }
  void processStrategy(const pal::Ref<VynLocalStrategy>& s) override { processed.push_back(s); }
};

struct LaunchRecordFixture : ::testing::Test {
  crashtest::SettingsScope settings{{}};
  testsupport::TempDir dir{"launch-records"};
  crashtest::TestService service;
  pal::ManualClock clock;
  pal::Clock::Scope clockScope{clock};
  // Taken before any test moves the clock, so that now() measures from the start. It must be
  // declared after the clock.
  const pal::Clock::TimePoint clockStart = clock.now();
  std::shared_ptr<SummaryLink> link = std::make_shared<SummaryLink>();
  pal::UserDefaults defaults{dir.path() / "defaults.plist"};
  pal::NotificationCenter center;
  pal::Ref<VynInfo> info = std::make_shared<VynInfo>();
  pal::Ref<VynModelBase> model = VynModelBase::create(dir.path() / "model");
  pal::Ref<VynFilePersistHandler> store = VynFilePersistHandler::create(dir.path() / "store");
  pal::Ref<VynSummaryInfoHandler> handler = VynSummaryInfoHandler::create(model, store);
  pal::Ref<VynAppLifecycleManager> manager;

  void SetUp() override {
    link->summaryUrl = service.url("/summaries");
    // The link is global to the process, so TearDown has to take it out again.
    VynCrashModuleLink::setShared(link);
    // Without a device id no report would be scheduled at all, as the last test shows.
    model->setOpenudid("DEV-1");
    model->setUserid("user-7");
    VynAppLifecycleManager::Dependencies deps;
    deps.model = model;
    deps.handler = handler;
    deps.info = info;
    deps.center = &center;
    deps.defaults = &defaults;
    // The manager and the summary handler get the same time source, so the times they record can
    // be compared exactly.
    deps.now = [this] { return now(); };
    manager = VynAppLifecycleManager::create(std::move(deps));
    handler->setCurrentTimeSource([this] { return now(); });
  }
  void TearDown() override {
    // Background work is waited for while the link and the stores are still in place.
    manager->waitForBackgroundChecks();
    store->waitForPendingWrites();
    VynCrashModuleLink::setShared(nullptr);
  }

  // Turns elapsed manual time into wall time: after an advance of 2 s it gives kBase + 2000.
  std::int64_t now() const {
    return kBase + std::chrono::duration_cast<std::chrono::milliseconds>(clock.now() - clockStart).count();
  }
  // The number is set before posting, because the posted object is what carries the event to the
  // manager.
  void event(std::int64_t number) {
    info->setLastEvent(number);
    center.post(VynApplicationLifecycleChangedNotification, info);
  }
  // Lets the 2 s wait pass and runs the main loop until the exchange (and its retry) has ended.
  void sendPending() {
    // Advancing the clock only starts the send. The answer, and a retry if there is one, is
    // handled on the main loop, which therefore has to run until no upload and no request is left.
    clock.advance(2s);
    crashtest::runMainLoopUntil([this] { return !handler->uploading() && !handler->request(); });
  }
  void answerAlways(std::int8_t result) {
    service.setHandler([result](const crashtest::PostedRequest&, httplib::Response& res) {
      res.set_content(crashtest::answerBytes(result, 640), "application/octet-stream");
    });
  }
  // Whether a hot start asked for a report: the background count has run and its report (if any) reached
  // the main queue, and a send is waiting on the clock.
  bool reportPending() {
    manager->waitForBackgroundChecks();
    while (pal::RunLoop::main().runOnce()) {
    }
    // The clock is not moved here, so asking does not itself send the report.
    return clock.pendingTimerCount() > 0;
  }
  // Start times run from 0 to count - 1, which lets a test tell the older summaries from the newer
  // ones.
  void storeSummaries(int count) {
    for (int i = 0; i < count; ++i) {
      auto summary = std::make_shared<VynSummaryInfo>();
      summary->setStartTime(i);
      store->saveOneData(summary);
    }
  }
};

TEST_F(LaunchRecordFixture, TheColdStartRecordsThePreviousRunsLastActivePeriodAndReportsIt) {
  defaults.setInteger(1000, VynAppLifecycleManager::kActiveTimeKey);
  defaults.setInteger(5000, VynAppLifecycleManager::kInactiveTimeKey);
  defaults.setBool(true, VynAppLifecycleManager::kDidCrashLastSessionKey);
  // Added to the recorded times: 1000 becomes 1100 and 5000 becomes 5100. The length of the period
  // is unaffected, 5100 - 1100 = 4000.
  model->setServerTimeDelta(100);
  // Lets the answer's body be decoded into a strategy object, which then reaches the link. The
  // registry is shared by the whole process, so the entry is removed once the exchange is over.
  VynProtocolDataRegister::sharedInstance().registResponseObjectType<VynLocalStrategy>(
      VynLocalStrategy::kCommand);
  service.setHandler([](const crashtest::PostedRequest&, httplib::Response& res) {
    res.set_content(crashtest::answerBytes(0, 510, crashtest::hexBytes("00 01 10 01 2C")), "x/y");
  });

  manager->start();
  ASSERT_EQ(store->getCurrSize(), 1u);
  const auto summary = store->getAllDatas()[0];
  EXPECT_EQ(summary->startType(), 1);
  EXPECT_TRUE(summary->coldStart());
  // The start time carries the server's offset too, and the session id is the same number as text.
  EXPECT_EQ(summary->startTime(), kBase + 100);
  EXPECT_EQ(summary->sessionId(), std::optional<std::string>(std::to_string(kBase + 100)));
  EXPECT_EQ(summary->userid(), std::optional<std::string>("user-7"));
  const std::map<std::string, std::string> expected = {
      {"F02", "1100"}, {"F03", "5100"}, {"F05", "4000"}, {"F04", "1100"}, {"F07", "1"}};
  for (const auto& [key, value] : expected) {
    EXPECT_EQ(summary->valueMap()->at(key), value) << key;
  }
  EXPECT_TRUE(service.requests().empty());  // nothing before the 2 s wait

  sendPending();
  VynProtocolDataRegister::sharedInstance().unregisterResponseObjectType(VynLocalStrategy::kCommand);
  const auto posted = service.requests();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].path, "/summaries");
  const auto request = crashtest::decodeRequest(posted[0].bytes, VynSettings::requestCipherKey());
  EXPECT_EQ(request.cmd, 640);
  analyticskel::ZweInputStream body(request.body.data(), request.body.size());
  std::int8_t type = 0;
  std::string deviceId;
  body.read(type, 0, true);
  body.read(deviceId, 2, true);
  EXPECT_EQ(type, 1);
  EXPECT_EQ(deviceId, "DEV-1");
  const auto& map = *handler->uploadingInfo()->valueMap();
  EXPECT_EQ(map.at("A22"), "DEV-1");
  EXPECT_EQ(map.at("A21"), "user-7");
  EXPECT_EQ(map.at("A13"), "false");
  EXPECT_EQ(map.at("F01"), "1");  // a store build: the bundle has no provisioning resource

  EXPECT_EQ(store->getCurrSize(), 0u);  // sent summaries leave the store
  // The moment of sending on the local clock, 2 s after the start. The server's offset of 100 is
  // not added here.
  EXPECT_EQ(manager->launchTimestamp(), kBase + 2000);
  EXPECT_EQ(defaults.integerForKey(VynAppLifecycleManager::kLaunchTimeKey), kBase + 2000);
  ASSERT_EQ(link->processed.size(), 1u);
}

// The last period began at 5000 but the last resignation is from 1000, so the difference would be
// negative. All five keys are then left out together, not just the length.
TEST_F(LaunchRecordFixture, ARunThatNeverResignedActiveGivesNoPeriodKeys) {
  defaults.setInteger(5000, VynAppLifecycleManager::kActiveTimeKey);
  defaults.setInteger(1000, VynAppLifecycleManager::kInactiveTimeKey);
  manager->start();
  const auto map = *store->getAllDatas()[0]->valueMap();
  EXPECT_EQ(map.count("F02") + map.count("F03") + map.count("F05") + map.count("F04") + map.count("F07"), 0u);
}

TEST_F(LaunchRecordFixture, AReactivationAfterResigningMakesAHotStartSummary) {
  manager->start();
  // Sends the cold start's summary and so empties the store; the single summary found later must
  // be the hot one.
  sendPending();
  // No background event has come before it, so this activation adds no summary.
  event(VynInfo::kEventDidBecomeActive);  // still the cold start: the active period begins
  const std::int64_t active = now();
  clock.advance(60s);
  event(VynInfo::kEventDidEnterBackground);
  const std::int64_t inactive = now();
  clock.advance(30s);
  event(VynInfo::kEventDidBecomeActive);

  ASSERT_EQ(store->getCurrSize(), 1u);
  const auto hot = store->getAllDatas()[0];
  EXPECT_EQ(hot->startType(), 2);
  EXPECT_FALSE(hot->coldStart());
  EXPECT_EQ(hot->valueMap()->at("F02"), std::to_string(active));
  EXPECT_EQ(hot->valueMap()->at("F03"), std::to_string(inactive));
  // 60 s between activation and background. The 30 s spent in the background are not part of it.
  EXPECT_EQ(hot->valueMap()->at("F05"), "60000");
  EXPECT_EQ(hot->valueMap()->at("F07"), "0");
  EXPECT_FALSE(reportPending());  // neither 6 h since the report nor 10 summaries
}

// The limit is inclusive: 21,600,000 ms is exactly six hours and reports, one millisecond less
// does not. Few summaries pile up here, so the rule about ten of them cannot be what triggers the
// report.
TEST_F(LaunchRecordFixture, AHotStartReportsFromSixHoursAfterTheLastReport) {
  struct Case {
    std::int64_t sinceReport;
    bool reports;
  };
  manager->start();
  sendPending();
  for (const Case c : {Case{21'599'999, false}, Case{21'600'000, true}}) {
    SCOPED_TRACE(c.sinceReport);
    // Restarts the measurement, so that the time since the last report is exactly the row's value
    // at the next activation.
    manager->setLaunchTimestamp(now());
    event(VynInfo::kEventDidEnterBackground);
    clock.advance(std::chrono::milliseconds(c.sinceReport));
    event(VynInfo::kEventDidBecomeActive);
    EXPECT_EQ(reportPending(), c.reports);
    if (c.reports) {
      sendPending();
    }
  }
}

// No time passes between the first report and the hot start, so the six-hour rule cannot be the
// cause: nine stored summaries plus the new one make ten.
TEST_F(LaunchRecordFixture, TenStoredSummariesMakeAHotStartReport) {
  manager->start();
  sendPending();
  storeSummaries(9);
  event(VynInfo::kEventDidEnterBackground);
  event(VynInfo::kEventDidBecomeActive);  // the tenth
  EXPECT_TRUE(reportPending());
  sendPending();
  EXPECT_EQ(service.requests().size(), 2u);  // the cold start's report, then this one
  EXPECT_EQ(store->getCurrSize(), 0u);
}

// The cold start is stored and sent as usual, while the later hot start leaves the store empty.
TEST_F(LaunchRecordFixture, WithUserInformationOffOnlyColdStartsAreRecorded) {
  link->strategy = std::make_shared<VynLocalStrategy>();
  link->strategy->setUserInfoEnable(false);
  manager->start();
  EXPECT_EQ(store->getCurrSize(), 1u);
  sendPending();
  event(VynInfo::kEventDidEnterBackground);
  event(VynInfo::kEventDidBecomeActive);
  EXPECT_EQ(store->getCurrSize(), 0u);
}

// Of the start times 0 to 149 the last hundred, 50 to 149, are kept and sent oldest first. The
// other fifty leave the store when the report is prepared, before anything is sent.
TEST_F(LaunchRecordFixture, OnlyTheNewestHundredAreSentAndTheOlderOnesDeletedAtOnce) {
  storeSummaries(150);
  handler->startReport(true, nullptr);
  EXPECT_EQ(store->getCurrSize(), 100u);
  const auto& sent = *handler->uploadingInfo()->summaryInfos();
  ASSERT_EQ(sent.size(), 100u);
  EXPECT_EQ(sent.front()->startTime(), 50);
  EXPECT_EQ(sent.back()->startTime(), 149);
  sendPending();
  EXPECT_EQ(store->getCurrSize(), 0u);
}

TEST_F(LaunchRecordFixture, AFailedReportIsRetriedOnceAndKeepsTheSummaries) {
  struct Case {
    const char* name;
    // An HTTP failure and a result other than 0 are separate kinds of failure; both lead to a
    // retry, but they differ in what the completion hears.
    std::vector<int> statuses;  // HTTP status per request; 200 carries result 0
    std::int8_t result;
    bool success;
    std::vector<bool> told;  // what the completion hears (a rejection by the service is not told)
  };
  const Case cases[] = {
      {"service rejects twice", {200, 200}, 1, false, {}},
      {"transport fails twice", {500, 500}, 0, false, {false}},
      {"second try succeeds", {500, 200}, 0, true, {true}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The service keeps the requests of earlier rows, so each row counts from here.
    const std::size_t before = service.requests().size();
    storeSummaries(3);
    auto answered = std::make_shared<std::size_t>(0);
    // The row and the counter are captured by value because the service keeps this function after
    // the loop step has ended.
    service.setHandler([c, answered](const crashtest::PostedRequest&, httplib::Response& res) {
      // Beyond the last entry the last status is repeated, so a third request would get an answer
      // and show up in the count below.
      const int status = c.statuses.at(std::min<std::size_t>((*answered)++, c.statuses.size() - 1));
      res.status = status;
      res.set_content(crashtest::answerBytes(c.result, 640), "x/y");
    });
    std::vector<bool> told;
    handler->startReport(false, [&told](bool ok) { told.push_back(ok); });
    sendPending();
    EXPECT_EQ(service.requests().size() - before, 2u);
    EXPECT_EQ(told, c.told);
    // Only a successful answer removes the summaries; after two failures all three remain for a
    // later report.
    EXPECT_EQ(store->getCurrSize(), c.success ? 0u : 3u);
    // One in every row, although the same handler is used throughout, so the count starts afresh
    // with each report.
    EXPECT_EQ(handler->retryTimes(), 1u);
    // Failed rows leave their summaries behind, and the next row expects exactly three.
    store->deleteAllUserDatas();
  }
}

// The first report would be due at 2 s. The second, made at 1 s, moves the send to 3 s, so nothing
// has been posted at 2 s, and the later advance of 10 s shows that the first does not follow after
// all.
TEST_F(LaunchRecordFixture, ASecondReportWithinTheWaitReplacesThePendingOne) {
  storeSummaries(2);
  handler->startReport(true, nullptr);
  clock.advance(1s);
  handler->startReport(false, nullptr);
  clock.advance(1s);
  EXPECT_TRUE(service.requests().empty());
  sendPending();
  clock.advance(10s);
  const auto posted = service.requests();
  ASSERT_EQ(posted.size(), 1u);
  const auto request = crashtest::decodeRequest(posted[0].bytes, VynSettings::requestCipherKey());
  analyticskel::ZweInputStream body(request.body.data(), request.body.size());
  std::int8_t type = 0;
  body.read(type, 0, true);
  // Type 2 comes from the second call, made with false, which shows that its content replaced the
  // first and not just its timing.
  EXPECT_EQ(type, 2);
}

// The report is dropped before a timer or an upload record is made. The completion is not called,
// so a caller must not wait for it, and the summary stays stored.
TEST_F(LaunchRecordFixture, WithoutADeviceIdNothingIsScheduled) {
  model->setOpenudid("");
  storeSummaries(1);
  bool told = false;
  handler->startReport(true, [&told](bool) { told = true; });
  EXPECT_EQ(clock.pendingTimerCount(), 0u);
  EXPECT_FALSE(handler->uploadingInfo());
  EXPECT_FALSE(told);
  EXPECT_EQ(store->getCurrSize(), 1u);
}

}  // namespace
