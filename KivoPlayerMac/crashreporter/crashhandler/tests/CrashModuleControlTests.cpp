// The crash module over its own model, store, crash handler, user defaults and boot time: capture on or off
// by the application's switch and the strategy, the report addresses (never another host), a received
// strategy's addresses and merge choice, and the check of how the previous run ended.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "KivoPlayerMac/crashreporter/crashhandler/VynCrashModule.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSigHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/tests/TestSettings.h"
#include "pal/dispatch/ManualClock.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// The address the tests give setLocalUrl. Strategy addresses are measured against its host and
// port, and it is also the answer targetUrl falls back to when no strategy address qualifies.
constexpr const char* kService = "https://crash.example.com/analytics/vynsync";

// The https pair comes before the plain pair, and within each pair the general address comes
// before the exception one. An omitted address stays absent, which is not the same as the empty
// string one address case passes. Each call makes a new object, so a test may change its strategy
// without touching another.
pal::Ref<VynLocalStrategy> strategyWith(bool enable,
                                        std::optional<std::string> httpsUrl = std::nullopt,
                                        std::optional<std::string> httpsExpUrl = std::nullopt,
                                        std::optional<std::string> url = std::nullopt,
                                        std::optional<std::string> expUrl = std::nullopt) {
  auto strategy = std::make_shared<VynLocalStrategy>();
  strategy->setEnable(enable);
  strategy->setHttpsUrl(std::move(httpsUrl));
  strategy->setHttpsExpUrl(std::move(httpsExpUrl));
  strategy->setUrl(std::move(url));
  strategy->setExpUrl(std::move(expUrl));
  return strategy;
}

// Members are built in declaration order and destroyed in reverse, and several depend on that:
// defaults, model and store need dir to exist, clockScope must end before clock, and module must
// be released before the handler it holds a plain pointer to.
struct CrashModuleFixture : ::testing::Test {
  crashtest::SettingsScope settings{{}};
  testsupport::TempDir dir{"crash-module"};
  pal::ManualClock clock;
  pal::Clock::Scope clockScope{clock};
  pal::UserDefaults defaults{dir.path() / "defaults.plist"};
  pal::NotificationCenter center;
  pal::Ref<VynModelBase> model = VynModelBase::create(dir.path() / "model");
  pal::Ref<VynFilePersistHandler> store = VynFilePersistHandler::create(dir.path() / "store");
  std::unique_ptr<VynCrashHandler> handler;
  // Tests that write this same value under the boot time key describe a last run since which the
  // machine has not rebooted.
  std::optional<std::int64_t> bootTime = 1'700'000'000;
  bool debugger = false;
  std::shared_ptr<VynCrashModule> module;

  void SetUp() override {
    VynCrashHandler::Dependencies handlerDeps;
    // The callbacks capture the fixture and read the member when called, so a test that assigns a
    // new model or store is followed without building the handler again.
    handlerDeps.model = [this] { return model; };
    handlerDeps.store = [this] { return store; };
    handlerDeps.defaults = &defaults;
    handlerDeps.center = &center;
    handler = VynCrashHandler::create(std::move(handlerDeps));
    module = makeModule();
  }
  void TearDown() override {
    module->disableModule();
    VynSigHandler::setHooks(nullptr);
    // Writes go on in the background, so they are waited for here, before the members and the
    // folder they write into are destroyed.
    store->waitForPendingWrites();
  }

  // Every module made here shares the fixture's handler, defaults and center, so what one module
  // leaves in them is seen by the next. In "module = makeModule()" the new module is built before
  // the old one is released.
  std::shared_ptr<VynCrashModule> makeModule() {
    VynCrashModule::Dependencies deps;
    deps.model = [this] { return model; };
    deps.store = [this] { return store; };
    deps.crashHandler = handler.get();
    deps.defaults = &defaults;
    deps.center = &center;
    deps.bootTime = [this] { return bootTime; };
    deps.debuggerAttached = [this] { return debugger; };
    return VynCrashModule::create(std::move(deps));
  }
  // Capture switched on without the start-up work running in the background: it has run here already.
  void switchOn() {
    module->startUpWork();
    module->enableModule();
  }
};

// "on" is the state before the check, "changed" is what checkAndEnable returns and "onAfter" is
// the state afterwards. In the table onAfter is true just where the user switch is on and a
// strategy is present and enabled, and changed is true just where on and onAfter differ.
struct OnOffCase {
  const char* name;
  bool on;
  bool userEnabled;
  std::optional<bool> strategyEnable;  // nothing: no strategy
  bool changed;
  bool onAfter;
};

TEST_F(CrashModuleFixture, CheckAndEnableFollowsTheUserSwitchAndTheStrategy) {
  const OnOffCase cases[] = {
      {"on, wished on", true, true, true, false, true},
      {"on, strategy off", true, true, false, true, false},
      {"on, user off", true, false, true, true, false},
      {"on, no strategy", true, true, std::nullopt, true, false},
      {"off, wished on", false, true, true, true, true},
      {"off, strategy off", false, true, false, false, false},
      {"off, user off", false, false, true, false, false},
      {"off, no strategy", false, true, std::nullopt, false, false},
  };
  for (const OnOffCase& c : cases) {
    SCOPED_TRACE(c.name);
    module = makeModule();
    // The start-up work takes the store's strategy (the defaults here) and switches capture on.
    module->startUpWork();
    // Brings every case to the same starting point, capture off, whatever the start-up work
    // decided. The strategy is set after that work too, or the one taken from the store would
    // replace the case's own.
    module->disableModule();
    module->setLocalStrategy(c.strategyEnable ? strategyWith(*c.strategyEnable) : nullptr);
    if (c.on) {
      // Enabled directly, in spite of the strategy: the case "on, strategy off" needs capture
      // running so that checkAndEnable has something to switch off and returns true.
      module->enableModule();
    }
    module->setUserEnabled(c.userEnabled);
    EXPECT_EQ(module->checkAndEnable(), c.changed);
    EXPECT_EQ(module->crashModuleEnabled(), c.onAfter);
    // The crash handler core follows the module.
    EXPECT_EQ(handler->enabled(), c.onAfter);
    // The handler is shared by the modules of all cases, so capture left on here would carry over
    // into the next one.
    module->disableModule();
  }
}

// As the cases show, kind 1 asks for the exception address and falls back to the general one,
// while kind 0 asks for the general address. A null strategy means the setter is not called at
// all.
struct AddressCase {
  const char* name;
  bool ats;
  pal::Ref<VynLocalStrategy> strategy;
  int kind;
  std::string expected;
};

TEST_F(CrashModuleFixture, ReportAddressesComeFromTheStrategyOnlyOnTheServiceHost) {
  module->setLocalUrl(std::string(kService));
  const std::string exp = "https://crash.example.com/analytics/exp";
  const std::string general = "https://crash.example.com/analytics/general";
  // The host must match as a whole. A longer host that starts with the service host is a different
  // host, text before an "@" is a user name and the host follows it, and port 8443 is not the
  // service's port; each of these gives the service address. Letter case is ignored when hosts are
  // compared, but the address is returned as it was spelled. The scheme is stricter: it must be
  // lower-case "https".
  const AddressCase cases[] = {
      {"no strategy", true, nullptr, 1, kService},
      {"crash kind takes the exception address", true, strategyWith(true, general, exp), 1, exp},
      {"summary kind takes the general address", true, strategyWith(true, general, exp), 0, general},
      {"no exception address: the general one", true, strategyWith(true, general, ""), 1, general},
      {"exception address not https: the general one", true,
       strategyWith(true, general, "http://crash.example.com/x"), 1, general},
      {"upper-case scheme does not count", true, strategyWith(true, "HTTPS://crash.example.com/x"), 0,
       kService},
      {"transport security off: plain http loses to the https default", false,
       strategyWith(true, general, exp, "http://crash.example.com/a", "http://crash.example.com/b"), 1,
       kService},
      {"another host", true, strategyWith(true, "https://reports.attacker.net/collect"), 0, kService},
      {"a host that only begins with the service host", true,
       strategyWith(true, "https://crash.example.com.attacker.net/collect"), 0, kService},
      {"the service host as user name of another host", true,
       strategyWith(true, "https://crash.example.com@attacker.net/collect"), 0, kService},
      {"another port", true, strategyWith(true, "https://crash.example.com:8443/collect"), 0, kService},
      {"host letter case does not matter", true, strategyWith(true, "https://CRASH.example.com/other"), 0,
       "https://CRASH.example.com/other"},
  };
  for (const AddressCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new module for each case keeps one case's strategy from answering for the next.
    module = makeModule();
    module->setLocalUrl(std::string(kService));
    module->setAtsEnabled(c.ats);
    if (c.strategy) {
      module->setLocalStrategy(c.strategy);
    }
    // The expected text is wrapped in an optional so that a missing address fails the comparison
    // instead of being dereferenced.
    EXPECT_EQ(module->targetUrl(c.kind), std::optional<std::string>(c.expected));
  }
}

TEST_F(CrashModuleFixture, WithoutAConfiguredServiceHostThereIsNoAddress) {
  module->setLocalStrategy(strategyWith(true, "https://crash.example.com/x"));
  // The strategy's address is well formed, but with no local address set there is no host to
  // compare it with, so there is no answer at all rather than an unchecked one.
  EXPECT_EQ(module->targetUrl(1), std::nullopt);
}

TEST_F(CrashModuleFixture, AReceivedStrategyKeepsThePreviousAddressesWhereItsOwnAreNotHttp) {
  switchOn();
  // Each differs from the one before in a compared field (the https addresses are not compared).
  auto first = strategyWith(true, "https://crash.example.com/a", "https://crash.example.com/b");
  first->setStrategylastUpdateTime(1);
  ASSERT_TRUE(module->processStrategyAnswer(first));
  // The ftp address is refused, so "/a" of the first strategy must survive. The upper-case "HTTPS"
  // one is accepted and replaces "/b": the merge ignores the scheme's letter case, although
  // targetUrl does not.
  auto second = strategyWith(true, "ftp://crash.example.com/a", "HTTPS://crash.example.com/c");
  second->setStrategylastUpdateTime(2);
  ASSERT_TRUE(module->processStrategyAnswer(second));
  const auto current = module->localStrategy();
  ASSERT_TRUE(current);
  EXPECT_EQ(current->httpsUrl(), std::optional<std::string>("https://crash.example.com/a"));
  EXPECT_EQ(current->httpsExpUrl(), std::optional<std::string>("HTTPS://crash.example.com/c"));
  EXPECT_TRUE(module->hasLocalDB());
  // It was stored for the next launch.
  store->waitForPendingWrites();
  // A second store over the same folder has to read the file, so the check does not rest on what
  // the first store holds in memory.
  auto reopened = VynFilePersistHandler::create(dir.path() / "store");
  const auto stored = reopened->loadCommonStrategyFile();
  ASSERT_TRUE(stored);
  // The stored strategy is the merged one. Had the answer been stored as received, the ftp address
  // would stand here.
  EXPECT_EQ(stored->httpsUrl(), std::optional<std::string>("https://crash.example.com/a"));
}

TEST_F(CrashModuleFixture, AReceivedStrategySwitchesCaptureAndTheMergeChoice) {
  switchOn();
  auto closing = strategyWith(false);
  closing->setValueMap(pal::Dictionary{{"isMerge", pal::Value("true")}});
  // The result tells that an answer was taken, not that capture is on: a closing strategy also
  // returns true, and of the answers given in this test the null one alone returns false.
  ASSERT_TRUE(module->processStrategyAnswer(closing));
  EXPECT_FALSE(module->crashModuleEnabled());
  EXPECT_FALSE(handler->enabled());
  EXPECT_TRUE(handler->isExpMergeUpload());

  auto opening = strategyWith(true);
  // The value is compared exactly. The first strategy's "true" switched merging on, so "TRUE" has
  // to switch it off again, which shows that it is not read as true.
  opening->setValueMap(pal::Dictionary{{"isMerge", pal::Value("TRUE")}});
  ASSERT_TRUE(module->processStrategyAnswer(opening));
  EXPECT_TRUE(module->crashModuleEnabled());
  EXPECT_FALSE(handler->isExpMergeUpload());
  EXPECT_FALSE(module->processStrategyAnswer(nullptr));
}

TEST_F(CrashModuleFixture, AStrategyEqualToTheCurrentOneIsNotStoredAgain) {
  switchOn();
  // Builds a new object with the same contents on each call, so the second answer can be
  // recognised as equal by its fields and not by its pointer.
  const auto received = [] {
    auto strategy = strategyWith(true, "https://crash.example.com/a");
    strategy->setStrategylastUpdateTime(7);
    return strategy;
  };
  ASSERT_TRUE(module->processStrategyAnswer(received()));
  store->waitForPendingWrites();
  const auto file = dir.path() / "store" / VynFilePersistHandler::kStrategyFileName;
  ASSERT_TRUE(std::filesystem::exists(file));
  // Removing the file makes a second write visible: if the equal strategy were stored again, the
  // file would come back.
  store->deleteCommonStrategy();
  store->waitForPendingWrites();
  ASSERT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(module->processStrategyAnswer(received()));
  // Without this wait a write still on its way would be missed and the check below would pass for
  // the wrong reason.
  store->waitForPendingWrites();
  EXPECT_FALSE(std::filesystem::exists(file));
  EXPECT_TRUE(module->crashModuleEnabled());
}

TEST_F(CrashModuleFixture, AStoredClosingStrategySwitchesCaptureOffBeforeTheStoreIsLoaded) {
  store->saveCommonStrategy(strategyWith(false));
  store->waitForPendingWrites();
  // Replaces the store with one that has loaded nothing, so the closing strategy can come from the
  // file alone. The module made in SetUp sees the new store because its callback reads the member.
  store = VynFilePersistHandler::create(dir.path() / "store");
  module->enableModule();  // the start-up work also runs in the background; it runs once
  module->startUpWork();
  EXPECT_FALSE(module->crashModuleEnabled());
  EXPECT_FALSE(handler->enabled());
  EXPECT_TRUE(module->hasLocalDB());
  EXPECT_FALSE(module->vynStarted());
  // With capture closed by the strategy, the check of the previous run is not made either.
  EXPECT_FALSE(module->didCheckUnexpectedExit());
}

// An absent storedBoot means the key was never written, as after an installation; an absent boot
// means the system gave no boot time. "reset" tells whether the check takes the reset path instead
// of the ordinary one.
struct PreviousRunCase {
  const char* name;
  std::optional<std::int64_t> storedBoot;
  std::optional<std::int64_t> boot;
  bool versionChanged;
  bool debugger;
  bool reset;
};

TEST_F(CrashModuleFixture, ThePreviousRunCheckResetsAfterInstallRebootNewVersionOrUnderADebugger) {
  const PreviousRunCase cases[] = {
      {"first launch after installation", std::nullopt, 1000, false, false, true},
      {"first launch after a reboot", 900, 1000, false, false, true},
      {"first launch of a new version", 1000, 1000, true, false, true},
      {"under a debugger", 1000, 1000, false, true, true},
      {"an ordinary launch", 1000, 1000, false, false, false},
      {"boot time unreadable", 1000, std::nullopt, false, false, false},
  };
  for (const PreviousRunCase& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::TempDir caseDir{"previous-run"};
    // The cases share one defaults file, so both keys are removed first. The checks below tell an
    // absent key from a stored one, and a value left by the case before would blur that.
    defaults.removeObjectForKey(VynCrashModule::kSystemBootTimeKey);
    defaults.removeObjectForKey(VynCrashModule::kWentIntoBackgroundSafelyKey);
    if (c.storedBoot) {
      defaults.setInteger(*c.storedBoot, VynCrashModule::kSystemBootTimeKey);
    }
    // Both flags start as true so that clearing them can be seen: the crash flag must go in every
    // case, the low-memory flag on a reset alone.
    defaults.setBool(true, VynCrashModule::kDidCrashLastSessionKey);
    defaults.setBool(true, VynCrashModule::kDidReceiveLowMemoryKey);
    model = VynModelBase::create(caseDir.path());
    if (c.versionChanged) {
      model->setAppVersion("9.9.9");
      model->checkVer();
      ASSERT_TRUE(model->isVersionChanged());
    }
    bootTime = c.boot;
    debugger = c.debugger;
    module = makeModule();
    module->checkUnexpectedExit();

    // Reads the file through a second object, so the values must have reached the disk and not
    // just the module's own defaults.
    const pal::UserDefaults written(dir.path() / "defaults.plist");
    EXPECT_FALSE(written.boolForKey(VynCrashModule::kDidCrashLastSessionKey));
    // A reset does not count as a check made, so the flag stays false there.
    EXPECT_EQ(module->didCheckUnexpectedExit(), !c.reset);
    // The reset marks the last run as left safely and forgets the low-memory warning; an ordinary check
    // (detection off) leaves both alone.
    EXPECT_EQ(written.objectForKey(VynCrashModule::kWentIntoBackgroundSafelyKey).isNull(), !c.reset);
    EXPECT_EQ(written.boolForKey(VynCrashModule::kDidReceiveLowMemoryKey), !c.reset);
    if (c.boot) {
      // The current boot time is written on both paths. That is what lets the next launch tell a
      // reboot: stored 900 against 1000 now is a reboot, 1000 against 1000 is not.
      EXPECT_EQ(written.integerForKey(VynCrashModule::kSystemBootTimeKey), *c.boot);
    }
  }
}

// A long callback text; only its end is attached.
const char* longSigkillLog() {
  // The length is 2 + (limit - 4) + 3, one character more than the limit, so exactly the leading
  // "X" must be cut. The string is static because the caller gets a pointer into it that must
  // outlive the call.
  static const std::string text = "XY" + std::string(VynCrashModule::kMaxSigkillLogLength - 4, 'z') + "END";
  return text.c_str();
}

// The unsafe end is reported as a customized exception of its own kind ("SIGKILL", crash type "102"),
// stored like a crash so that the next launch sends it with the crashes; the process goes on.
TEST_F(CrashModuleFixture, AnUnsafeEndOfTheLastRunIsStoredFiveSecondsLaterWithTheLogsEnd) {
  // The same boot time as now, no new version and no debugger lead to the ordinary path; otherwise
  // the check would reset and nothing would be reported.
  defaults.setInteger(*bootTime, VynCrashModule::kSystemBootTimeKey);
  defaults.setBool(false, VynCrashModule::kWentIntoBackgroundSafelyKey);
  defaults.setBool(true, VynCrashModule::kDidReceiveLowMemoryKey);
  store->loadAllDatas();
  module->setAppUnexpectedTerminatingDetectionEnabled(true);
  module->setSigkillReportCallback(&longSigkillLog);

  module->checkUnexpectedExit();
  module->checkUnexpectedExit();  // the check and its report run once per process
  EXPECT_FALSE(defaults.boolForKey(VynCrashModule::kWentIntoBackgroundSafelyKey));
  // The flag is already cleared here, yet the report made five seconds later still mentions the
  // warning, so its value has to be taken before it is cleared.
  EXPECT_FALSE(defaults.boolForKey(VynCrashModule::kDidReceiveLowMemoryKey));
  // The timer must be registered before the clock moves, or the advance would pass without it and
  // the five seconds would be counted from a later moment.
  clock.waitForPendingTimers(1);
  clock.advance(4999ms);
  EXPECT_FALSE(store->hasCrash()) << "not before five seconds";
  clock.advance(1ms);
  // The report runs on a worker once its time has come.
  for (int i = 0; i < 2000 && !store->hasCrash(); ++i) {
    // The manual clock releases the report but does not drive the worker, so this polls in real
    // time, 2000 times 5 ms or about ten seconds at most.
    std::this_thread::sleep_for(5ms);
  }
  ASSERT_TRUE(store->hasCrash());
  store->waitForPendingWrites();
  auto reopened = VynFilePersistHandler::create(dir.path() / "store");
  reopened->loadAllDatas();
  const auto records = reopened->getCrashesNeedUpload(100);
  // Exactly one record also shows that the second call of checkUnexpectedExit added no report of
  // its own.
  ASSERT_EQ(records.size(), 1u) << "stored for the next launch's upload";
  const auto& record = records[0];
  EXPECT_EQ(record->crashType(), std::optional<std::string>("102"));
  EXPECT_EQ(record->exceptionType(), std::optional<std::string>("SIGKILL"));
  EXPECT_EQ(record->causedBy(),
            std::optional<std::string>("The application did not terminate cleanly but no crash occured.\n"
                                       "The application received at least one Low Memory Warning."));
  ASSERT_TRUE(record->attachmentList());
  ASSERT_EQ(record->attachmentList()->size(), 1u);
  const pal::Bytes data = (*record->attachmentList())[0]->data().value_or(pal::Bytes{});
  const std::string log(data.begin(), data.end());
  EXPECT_EQ(log.size(), VynCrashModule::kMaxSigkillLogLength);
  EXPECT_EQ(log.substr(0, 2), "Yz");  // only the first character was cut
  EXPECT_EQ(log.substr(log.size() - 3), "END");
}

TEST_F(CrashModuleFixture, ACrashInTheLastRunIsNotReportedAsAnUnsafeEnd) {
  defaults.setInteger(*bootTime, VynCrashModule::kSystemBootTimeKey);
  defaults.setBool(false, VynCrashModule::kWentIntoBackgroundSafelyKey);
  // The one flag that sets this run apart from an unsafe end: the background flag is false here as
  // well, and the crash must take precedence over it.
  defaults.setBool(true, VynCrashModule::kDidCrashLastSessionKey);
  store->loadAllDatas();
  module->setAppUnexpectedTerminatingDetectionEnabled(true);
  module->checkUnexpectedExit();
  EXPECT_EQ(clock.pendingTimerCount(), 0u) << "no report is scheduled";
  // Goes well past the five seconds, so a report that was scheduled after all would have come due.
  clock.advance(10s);
  EXPECT_FALSE(store->hasCrash());
  // Cleared even though nothing was reported, so the next launch does not take this old crash for
  // one of its own last run.
  EXPECT_FALSE(defaults.boolForKey(VynCrashModule::kDidCrashLastSessionKey));
}

}  // namespace
