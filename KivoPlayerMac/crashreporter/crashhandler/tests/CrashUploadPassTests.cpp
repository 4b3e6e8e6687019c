// The crash upload against a service on 127.0.0.1 and a manual clock: one record per request with a new
// pass 120 s later while more remain, records of another app version deleted unsent, failures leaving the
// records stored, and a strategy in the answer handed to the crash module.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/model/VynProtocolDataRegister.h"
#include "KivoPlayerMac/crashreporter/common/tests/Hex.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynDeviceUtil.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashModuleLink.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashUploadHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/tests/TestSettings.h"
#include "KivoPlayerMac/crashreporter/crashhandler/tests/TransportTestService.h"
#include "pal/dispatch/ManualClock.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// Takes the crash module's place for the uploader: it supplies the upload address, offers no local
// strategy or database, and keeps each strategy handed to it so a test can count and inspect them.
class UploadLink : public VynCrashModuleLink {
 public:
  std::optional<std::string> crashUrl;
  std::vector<pal::Ref<VynLocalStrategy>> processed;
  std::optional<std::string> targetUrl(int kind) const override {
    return kind == kCrashUrl ? crashUrl : std::nullopt;
  }
  pal::Ref<VynLocalStrategy> localStrategy() const override { return nullptr; }
  bool hasLocalDB() const override { return false; }
  void processStrategy(const pal::Ref<VynLocalStrategy>& s) override { processed.push_back(s); }
};

// The number of records in a command-630 body (a list under tag 0).
std::int32_t recordCountIn(const std::vector<std::uint8_t>& body) {
  EXPECT_FALSE(body.empty());
  // Skips the list's head byte and reads the element count that follows it; the records themselves
  // are not decoded.
  analyticskel::ZweInputStream is(body.data() + 1, body.size() - 1);
  std::int32_t count = 0;
  is.read(count, 0, true);
  return count;
}

// Member order matters here, since members are destroyed in reverse. The uploader goes before the
// crash handler it holds by raw pointer, the handler before the defaults and notification center
// it points to, and the store before its temporary folder. The manual clock is in force before the
// store and uploader are created.
struct CrashUploadFixture : ::testing::Test {
  crashtest::SettingsScope settings{{}};
  testsupport::TempDir dir{"crash-upload"};
  crashtest::TestService service;
  pal::ManualClock clock;
  pal::Clock::Scope clockScope{clock};
  std::shared_ptr<UploadLink> link = std::make_shared<UploadLink>();
  pal::UserDefaults defaults{dir.path() / "defaults.plist"};
  pal::NotificationCenter center;
  pal::Ref<VynModelBase> model = VynModelBase::create(dir.path() / "model");
  pal::Ref<VynFilePersistHandler> store = VynFilePersistHandler::create(dir.path() / "store");
  std::unique_ptr<VynCrashHandler> crashHandler;
  pal::Ref<VynCrashUploadHandler> uploads;

  void SetUp() override {
    link->crashUrl = service.url("/crashes");
    VynCrashModuleLink::setShared(link);
    // Ties the command number to the type its answer body is decoded into; the strategy test
    // depends on this to get a VynLocalStrategy object out of the answer.
    VynProtocolDataRegister::sharedInstance().registResponseObjectType<VynLocalStrategy>(
        VynLocalStrategy::kCommand);
    model->setAppId(std::string("com.example.player"));
    model->setAppVersion("3.1.0");
    VynCrashHandler::Dependencies handlerDeps;
    handlerDeps.model = [this] { return model; };
    handlerDeps.store = [this] { return store; };
    handlerDeps.defaults = &defaults;
    handlerDeps.center = &center;
    crashHandler = VynCrashHandler::create(std::move(handlerDeps));
    VynCrashUploadHandler::Dependencies deps;
    deps.model = [this] { return model; };
    deps.store = [this] { return store; };
    deps.crashHandler = crashHandler.get();
    uploads = VynCrashUploadHandler::create(std::move(deps));
  }
  // Pending writes must finish while the temporary folder still exists. The link is shared across
  // the process, so it is cleared to keep this test's one from serving the next.
  void TearDown() override {
    store->waitForPendingWrites();
    VynCrashModuleLink::setShared(nullptr);
  }

  // Saves one record and returns the same object, so a test can go on changing it. The hash is the
  // key that getCrashWithMd5() later finds it by.
  pal::Ref<VynExpObj> storeRecord(const std::string& hash,
                                  std::optional<std::string> version,
                                  std::int64_t time = 1'700'000'000'000) {
    auto record = VynExpObj::make();
    record->setHash(hash);
    record->setExpUid("UID-" + hash);
    record->setTime(time);
    record->setCashTime(time);
    record->setCrashType(std::string("100"));
    std::map<std::string, std::string> values;
    // Without a version the A23 entry is left out altogether; the uploader still sends such a
    // record, unlike one that names another version.
    if (version) {
      values["A23"] = *version;
    }
    record->setValueMap(values);
    EXPECT_TRUE(store->saveOneCrash(record));
    return record;
  }
  std::size_t storedCount() { return store->getAllCrashed(100).size(); }
  std::vector<crashtest::DecodedRequest> sent() {
    std::vector<crashtest::DecodedRequest> found;
    for (const auto& posted : service.requests()) {
      found.push_back(crashtest::decodeRequest(posted.bytes, VynSettings::requestCipherKey()));
    }
    return found;
  }
  // Runs the main loop until `count` requests were posted and the last answer was handled.
  void waitForExchanges(std::size_t count) {
    // Both conditions are needed: a request is counted when it reaches the service, before the
    // uploader has dealt with the answer. The count is the total since the service started, not
    // since the last wait.
    crashtest::runMainLoopUntil(
        [&] { return service.requests().size() >= count && !uploads->isUploading(); });
  }
  void answerAlways(std::int8_t result, std::int32_t cmd = 630, std::vector<std::uint8_t> body = {}) {
    // Captures by value because the service calls the handler after this function has returned.
    service.setHandler([=](const crashtest::PostedRequest&, httplib::Response& res) {
      res.set_content(crashtest::answerBytes(result, cmd, body), "application/octet-stream");
    });
  }
};

// With three records, the first pass leaves two stored and one timer pending. The second runs at
// 120 s and leaves one, and the third at 240 s empties the store and sets no timer.
TEST_F(CrashUploadFixture, EachPassSendsOneRecordAndANewPassFollows120SecondsLaterWhileMoreRemain) {
  storeRecord("A", "3.1.0");
  storeRecord("B", "3.1.0");
  storeRecord("C", std::nullopt);
  answerAlways(0);

  ASSERT_TRUE(uploads->doUpload());
  waitForExchanges(1);
  EXPECT_EQ(storedCount(), 2u);
  EXPECT_EQ(clock.pendingTimerCount(), 1u);  // the next pass

  // One second short of the delay, so a pass that came early would show up as a second request.
  clock.advance(119s);
  EXPECT_EQ(service.requests().size(), 1u);
  clock.advance(1s);
  waitForExchanges(2);
  EXPECT_EQ(storedCount(), 1u);
  EXPECT_EQ(clock.pendingTimerCount(), 1u);

  clock.advance(120s);
  waitForExchanges(3);
  EXPECT_EQ(storedCount(), 0u);
  // The last pass found a single candidate: nothing more is scheduled.
  EXPECT_EQ(clock.pendingTimerCount(), 0u);
  const auto requests = sent();
  ASSERT_EQ(requests.size(), 3u);
  for (const auto& request : requests) {
    EXPECT_EQ(request.cmd, 630);
    EXPECT_EQ(recordCountIn(request.body), 1);
  }
  EXPECT_EQ(service.requests()[0].path, "/crashes");
}

// doUpload() returns false for two different reasons here: first because an exchange is still
// running, then because the store is empty.
TEST_F(CrashUploadFixture, APassWhileAnotherRunsSendsNothing) {
  storeRecord("A", "3.1.0");
  answerAlways(0);
  ASSERT_TRUE(uploads->doUpload());
  EXPECT_TRUE(uploads->isUploading());
  EXPECT_FALSE(uploads->doUpload());
  waitForExchanges(1);
  EXPECT_EQ(service.requests().size(), 1u);
  EXPECT_FALSE(uploads->doUpload());  // nothing left
}

TEST_F(CrashUploadFixture, RecordsOfAnotherAppVersionAreDeletedUnsent) {
  storeRecord("OLD", "3.0.9");
  storeRecord("CURRENT", "3.1.0");
  storeRecord("UNKNOWN", std::nullopt);
  // Picking candidates also cleans up: the 3.0.9 record is deleted from the store during this
  // call, while the one without a version counts as sendable.
  const auto candidates = uploads->getCrashToUpload(3);
  ASSERT_TRUE(candidates);
  std::vector<std::string> hashes;
  for (const auto& record : *candidates) {
    hashes.push_back(record->hash().value_or(""));
  }
  EXPECT_EQ(hashes.size(), 2u);
  EXPECT_EQ(std::count(hashes.begin(), hashes.end(), "OLD"), 0);
  EXPECT_FALSE(store->getCrashWithMd5("OLD"));
  EXPECT_TRUE(store->getCrashWithMd5("CURRENT"));
  EXPECT_TRUE(store->getCrashWithMd5("UNKNOWN"));

  storeRecord("OLDER", "2.0");
  store->deleteCrash(store->getCrashWithMd5("CURRENT"));
  store->deleteCrash(store->getCrashWithMd5("UNKNOWN"));
  EXPECT_FALSE(uploads->getCrashToUpload(2));  // only another version's record: nothing to send
  EXPECT_EQ(storedCount(), 0u);
  // A limit of 0 gives an empty list, whereas the call above, which found nothing to send, gave
  // null. Callers have to tell the two apart before dereferencing.
  EXPECT_TRUE(uploads->getCrashToUpload(0)->empty());
}

struct FailureCase {
  const char* name;
  std::function<void(httplib::Response&)> answer;
};

// The same record goes through all three failures in turn, which also shows that a failed exchange
// does not block the next attempt.
TEST_F(CrashUploadFixture, AFailedExchangeLeavesTheRecordStored) {
  const FailureCase cases[] = {
      {"refused by the service",
       [](httplib::Response& res) {
         res.set_content(crashtest::answerBytes(1, 630), "application/octet-stream");
       }},
      {"server error", [](httplib::Response& res) { res.status = 500; }},
      {"not a packet", [](httplib::Response& res) { res.set_content("garbage", "text/plain"); }},
  };
  storeRecord("A", "3.1.0");
  // Keeps growing over the cases because the service never forgets earlier requests: the waits are
  // for 1, 2 and 3.
  std::size_t posted = 0;
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.name);
    service.setHandler([&c](const crashtest::PostedRequest&, httplib::Response& res) { c.answer(res); });
    ASSERT_TRUE(uploads->doUpload());
    waitForExchanges(++posted);
    EXPECT_FALSE(uploads->isUploading());
    // The finished request is released after a failure too, not only the uploading flag.
    EXPECT_FALSE(uploads->req());
    EXPECT_EQ(storedCount(), 1u);
  }
}

TEST_F(CrashUploadFixture, AnUnreachableServiceLeavesTheRecordStored) {
  storeRecord("A", "3.1.0");
  link->crashUrl = "http://127.0.0.1:1/crashes";
  ASSERT_TRUE(uploads->doUpload());
  // No request ever reaches the test service here, so waitForExchanges() would never be satisfied;
  // only the end of the upload can be waited for.
  crashtest::runMainLoopUntil([&] { return !uploads->isUploading(); });
  EXPECT_EQ(storedCount(), 1u);
}

// storedAfter is the number of records left after the exchange: result 0 removes the sent one,
// result 1 keeps it.
struct StrategyCase {
  const char* name;
  std::int8_t result;
  std::size_t storedAfter;
};

TEST_F(CrashUploadFixture, AStrategyInTheAnswerGoesToTheCrashModuleWhateverTheResult) {
  const StrategyCase cases[] = {{"accepted", 0, 0}, {"refused", 1, 1}};
  std::size_t posted = 0;
  std::int64_t time = 1'700'000'000'000;
  for (const StrategyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Strategies and records from the previous case are dropped so that the counts below belong to
    // this case alone.
    link->processed.clear();
    store->deleteAllCrashes();
    storeRecord(c.name, "3.1.0", time += 60'000);
    // A command-510 body: enable NO (tag 0), user-info enable YES, query enable NO.
    answerAlways(c.result, VynLocalStrategy::kCommand, crashtest::hexBytes("00 00 10 01 2C"));
    ASSERT_TRUE(uploads->doUpload());
    waitForExchanges(++posted);
    ASSERT_EQ(link->processed.size(), 1u);
    EXPECT_FALSE(link->processed[0]->enable());
    EXPECT_EQ(storedCount(), c.storedAfter);
  }
}

// Calls the step after a successful upload directly, without any exchange. In merge mode the
// outcome depends on the record's time compared with the start of today.
TEST_F(CrashUploadFixture, InMergeModeASentRecordFromBeforeTodayIsDeletedAndTodaysIsMarkedReported) {
  crashHandler->setExpMergeUpload(true);
  auto old = storeRecord("OLD", "3.1.0");
  old->setTime(1000);  // 1970: before today
  auto today = storeRecord("TODAY", "3.1.0");
  // One past the start of the day, so the record sits just inside today's side of the limit.
  today->setTime(VynDeviceUtil::getTimeOfTodayStart() + 1);
  today->setDcount(3);
  EXPECT_TRUE(uploads->doUploadPostProcess({old, today}));
  EXPECT_FALSE(store->getCrashWithMd5("OLD"));
  const auto kept = store->getCrashWithMd5("TODAY");
  ASSERT_TRUE(kept);
  // Today's record stays stored with its count of 3 set back to 0 and its meta entry flagged as
  // uploaded.
  EXPECT_EQ(kept->dcount(), 0);
  EXPECT_TRUE(store->allCrashMetas().at("TODAY")->uplaoded());
}

}  // namespace
