// The minimal crash record: its blocks and completion lines as the next launch reads them, and real
// crashes of child processes with the product's crash handler core: a save path that dies leaves a block
// the next launch stores as a crash record; a crash on a second thread while the first is handled is
// recorded at once and the process still ends promptly by the first crash's signal.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "CrashChild.h"
#include "CrashKinds.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynMinimalCrashRecord.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSigHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynSummaryInfo.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynCrashHandler.h"
#include "pal/dispatch/ManualClock.h"
#include "tests/support/TempDir.h"

extern "C" {
__attribute__((noinline, no_sanitize("undefined"))) void minimalCaseNullWrite() {
  // A null the optimiser can see makes the call undefined, and an optimised build then drops the call
  // altogether: the pointer itself is volatile, so its value is unknown until run time.
  volatile int* volatile nowhere = nullptr;
  *nowhere = 1;
}
__attribute__((noinline, no_sanitize("undefined"))) void minimalCaseSecondThreadWrite() {
  volatile int* volatile nowhere = reinterpret_cast<int*>(8);
  *nowhere = 2;
}
}

namespace {

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void fillCapture(VynCrashCapture& capture, pid_t thread, std::int64_t time, const char* type) {
  capture = VynCrashCapture{};
  capture.crashThread = thread;
  capture.time = time;
  std::snprintf(capture.type, sizeof(capture.type), "%s", type);
  std::snprintf(capture.error, sizeof(capture.error), "line one\nline two");
  std::snprintf(capture.address, sizeof(capture.address), "0x0000000000000010");
}

TEST(VynMinimalCrashRecordTest, BlocksWithoutTheirThreadsCompletionAreReadBackIncludingACutOne) {
  testsupport::TempDir dir("minimal-record");
  const auto path = dir / VynMinimalCrashRecord::kFileName;
  VynMinimalCrashRecord record;
  ASSERT_TRUE(record.open(path));
  auto capture = std::make_unique<VynCrashCapture>();
  fillCapture(*capture, 100, 1700000000123, "SIGSEGV");
  const std::string first = "log of the first\ncrash\n";
  record.write(*capture, first.data(), first.size());
  record.markComplete(100);
  fillCapture(*capture, 200, 1700000000456, "SIGBUS");
  const std::string second = "log of the second crash";
  record.write(*capture, second.data(), second.size());
  record.close();

  auto pending = VynMinimalCrashRecord::readPending(path);
  ASSERT_EQ(pending.size(), 1u) << fileText(path);
  EXPECT_EQ(pending[0].thread, 200);
  EXPECT_EQ(pending[0].time, 1700000000456);
  EXPECT_EQ(pending[0].type, "SIGBUS");
  EXPECT_EQ(pending[0].error, "line one line two") << "a line break inside a value cannot end its line";
  EXPECT_EQ(pending[0].address, "0x0000000000000010");
  EXPECT_EQ(pending[0].log, second);

  // The process ended in the middle of writing: what was written is still a record.
  const std::string whole = fileText(path);
  std::filesystem::resize_file(path, whole.size() - std::string_view("\n==VYN END==\n").size() - 2);
  pending = VynMinimalCrashRecord::readPending(path);
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].log, second.substr(0, second.size() - 2));

  // Opening empties the file for the new process; a missing or foreign file has nothing pending.
  ASSERT_TRUE(record.open(path));
  record.close();
  EXPECT_TRUE(VynMinimalCrashRecord::readPending(path).empty());
  EXPECT_TRUE(VynMinimalCrashRecord::readPending(dir / "missing").empty());
  std::ofstream(dir / "foreign") << "not a record\n==VYN CRASH==\ntype: X\nlog: 1\nz";
  EXPECT_TRUE(VynMinimalCrashRecord::readPending(dir / "foreign").empty());
}

// The product's handler core in a child over a model, a store and defaults in the folder.
struct MinimalCrashFixture : ::testing::Test {
  testsupport::TempDir dir{"minimal-crash"};
  pal::ManualClock clock;
  pal::Clock::Scope clockScope{clock};
  pal::Ref<VynModelBase> model;

  std::unique_ptr<VynCrashHandler> makeHandler(pal::Ref<VynFilePersistHandler>& store,
                                               pal::UserDefaults& defaults,
                                               pal::NotificationCenter& center) {
    model = VynModelBase::create(dir.path() / "model");
    model->setAppId(std::string("com.example.player"));
    model->setAppVersion("3.1.0");
    store = VynFilePersistHandler::create(dir.path() / "store");
    VynCrashHandler::Dependencies deps;
    deps.model = [model = model] { return model; };
    deps.store = [store] { return store; };
    deps.defaults = &defaults;
    deps.center = &center;
    return VynCrashHandler::create(std::move(deps));
  }
};

// The save path dies (as when the watchdog ends a hung one).
int dieInSavePath() {
  kill(getpid(), SIGKILL);
  return 0;
}

TEST_F(MinimalCrashFixture, ASavePathThatDiesLeavesABlockTheNextLaunchStoresAsACrashRecord) {
  crashtest::ChildEnd end = crashtest::runInChild([this] {
    pal::Ref<VynFilePersistHandler> store;
    pal::UserDefaults defaults{dir.path() / "defaults.plist"};
    pal::NotificationCenter center;
    static std::unique_ptr<VynCrashHandler> handler;
    handler = makeHandler(store, defaults, center);
    handler->setUserCrashHandlerCallback(dieInSavePath);
    handler->installHandler();
    minimalCaseNullWrite();
  });
  ASSERT_TRUE(end.signaled) << end.exitStatus;
  EXPECT_EQ(end.signal, SIGKILL);

  pal::Ref<VynFilePersistHandler> store;
  pal::UserDefaults defaults{dir.path() / "defaults.plist"};
  pal::NotificationCenter center;
  auto handler = makeHandler(store, defaults, center);
  store->loadAllDatas();
  EXPECT_FALSE(store->hasCrash()) << "the dead save path stored nothing";
  const auto pending = VynMinimalCrashRecord::readPending(handler->minimalRecordPath());
  ASSERT_EQ(pending.size(), 1u);
  EXPECT_EQ(pending[0].type, "SIGSEGV");
  EXPECT_NE(pending[0].log.find("minimalCaseNullWrite"), std::string::npos) << pending[0].log;
  // The identity rows come from the environment model.
  const std::string& log = pending[0].log;
  for (const std::string& row :
       {"\nIdentifier: " + model->bundleId() + "\n", std::string("\nVersion: 3.1.0\n"),
        "\nKBT SDK Version: " + model->sdkVersion() + "\n", "\nKBT Registed User : " + model->userid() + "\n",
        std::string("\nKBT APP KEY: com.example.player\n\n"), "\nProcess: " + model->processName() + " ["}) {
    EXPECT_NE(log.find(row), std::string::npos) << row << "\n" << log;
  }
  const std::string deltaRow = "\nlast record time delta : ";
  const auto delta = log.find(deltaRow);
  ASSERT_NE(delta, std::string::npos) << log;
  EXPECT_LT(std::atoll(log.c_str() + delta + deltaRow.size()), 24 * 3600 * 1000LL) << "counted from 1970";

  EXPECT_EQ(handler->recoverMinimalRecords(), 1u);
  ASSERT_TRUE(store->hasCrash());
  const auto stored = store->getLatestCrash();
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->exceptionType(), std::optional<std::string>("SIGSEGV"));
  EXPECT_NE(stored->callStack().value_or("").find("minimalCaseNullWrite"), std::string::npos)
      << stored->callStack().value_or("");
  EXPECT_TRUE(handler->hasLastCrashNeedReport());
  EXPECT_EQ(handler->recoverMinimalRecords(), 0u) << "a block is stored once";
  VynMinimalCrashRecord::shared().close();
  store->waitForPendingWrites();
}

// While the first crash's save path runs, a second thread crashes; the save path goes on once the second
// crash's block is on disk. The second thread exists before the crash: one started inside the handler
// would inherit its blocked signals.
std::filesystem::path gMinimalPath;
std::atomic<bool> gCrashSecond{false};

int crashAnotherThreadAndWaitForItsBlock() {
  gCrashSecond.store(true);
  for (int i = 0; i < 500; ++i) {
    if (VynMinimalCrashRecord::readPending(gMinimalPath).size() >= 2) {
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  return 0;
}

TEST_F(MinimalCrashFixture, ASecondThreadsCrashDuringTheHandlingIsRecordedAtOnce) {
  // The product's watchdog; under ThreadSanitizer three times as long, for the sanitizer's own cost on the
  // save path (see kThreadSanitizerChildWatchdogMs): a run that waited for it still takes longer than one
  // that did not.
  const unsigned watchdogMs =
      VynSigHandler::kWatchdogSeconds * 1000 * (crashkinds::builtWithThreadSanitizer() ? 3 : 1);
  const auto started = std::chrono::steady_clock::now();
  crashtest::ChildEnd end = crashtest::runInChild([this, watchdogMs] {
    VynSigHandler::setWatchdogMilliseconds(watchdogMs);
    pal::Ref<VynFilePersistHandler> store;
    pal::UserDefaults defaults{dir.path() / "defaults.plist"};
    pal::NotificationCenter center;
    static std::unique_ptr<VynCrashHandler> handler;
    handler = makeHandler(store, defaults, center);
    gMinimalPath = handler->minimalRecordPath();
    handler->setUserCrashHandlerCallback(crashAnotherThreadAndWaitForItsBlock);
    handler->installHandler();
    // A launch summary kept just before the crash reaches the disk on the crash path itself.
    auto summary = std::make_shared<VynSummaryInfo>();
    summary->setStartTime(4242);
    store->saveOneData(summary);
    std::thread([] {
      while (!gCrashSecond.load()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      minimalCaseSecondThreadWrite();
    }).detach();
    minimalCaseNullWrite();
  });
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(end.signaled) << end.exitStatus;
  EXPECT_EQ(end.signal, SIGSEGV);
  EXPECT_LT(took, std::chrono::milliseconds(watchdogMs)) << "nobody waited for a watchdog";

  pal::Ref<VynFilePersistHandler> store;
  pal::UserDefaults defaults{dir.path() / "defaults.plist"};
  pal::NotificationCenter center;
  auto handler = makeHandler(store, defaults, center);
  store->loadAllDatas();
  EXPECT_TRUE(store->hasCrash()) << "the first crash was stored in full";
  const auto summaries = store->getAllDatas();
  ASSERT_EQ(summaries.size(), 1u);
  EXPECT_EQ(summaries[0]->startTime(), 4242);
  const auto pending = VynMinimalCrashRecord::readPending(handler->minimalRecordPath());
  ASSERT_EQ(pending.size(), 1u) << "the first crash's block is complete, the second's is not";
  EXPECT_EQ(pending[0].type, "SIGSEGV");
  EXPECT_NE(pending[0].log.find("minimalCaseSecondThreadWrite"), std::string::npos) << pending[0].log;
  store->waitForPendingWrites();
}

}  // namespace
