// The crash handler core over its own model, store, user defaults and notification centre: the last-crash
// keys, the module-name filters, the application callback, merging of repeated crashes, a store that
// cannot write, the listeners, the previous-run answer and the guard timer on a manual clock.

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/utils/VynEncryptUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/VynCustomizedException.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynSigHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynCrashHandler.h"
#include "pal/dispatch/ManualClock.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/PropertyList.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;

// What the application callback saw; a plain function cannot capture.
struct CallbackLog {
  int calls = 0;
  // Sampled inside the callback, because the store already holds the record by the time
  // saveCrashData returns and the order could no longer be told.
  bool storeHadCrashAtCall = false;
  // Not owned. SetUp points it at the fixture's store and TearDown clears it before that store is
  // destroyed.
  VynFilePersistHandler* store = nullptr;
};
// Shared by all tests in this process, so the fixture resets it both before and after each one.
CallbackLog gCallback;

// Counts the call and asks the store, at that very moment, whether it already has a crash. With no
// store set the answer is false.
int recordingCallback() {
  ++gCallback.calls;
  gCallback.storeHadCrashAtCall = gCallback.store != nullptr && gCallback.store->hasCrash();
  return 0;
}

// Appends its name to a list shared with other listeners, which shows who was told first, and
// keeps the records it was handed so that a test can compare the objects themselves.
class RecordingListener : public VynCrashListener {
 public:
  RecordingListener(std::vector<std::string>& order, std::string name)
      : order_(order), name_(std::move(name)) {}
  void onCrashHappened(const pal::Ref<VynExpObj>& record) override {
    order_.push_back(name_);
    records.push_back(record);
  }
  std::vector<pal::Ref<VynExpObj>> records;

 private:
  // Held by reference, so the test's vector must outlive every notification sent to this listener.
  std::vector<std::string>& order_;
  std::string name_;
};

// Builds a SIGSEGV record whose time, module names and frame offsets the test chooses. The offsets
// go into the crash hash and the time does not, so two calls that differ only in time describe the
// same crash.
std::shared_ptr<VynCrashData> crashRecord(std::int64_t time,
                                          std::vector<std::string> modules = {},
                                          std::vector<std::uint64_t> offsets = {16, 32, 48}) {
  auto record = std::make_shared<VynCrashData>();
  record->time = time;
  record->type = "SIGSEGV";
  record->error = "SEGV_MAPERR";
  record->crashStackShortNames = std::move(modules);
  // With no offsets the crash thread stays unset altogether, which is the case where the hash
  // falls back to "err" and the record has no thread name.
  if (!offsets.empty()) {
    auto thread = std::make_shared<VynThreadInfo>();
    thread->isCrashThread = true;
    // The index comes back as the text "3" in the upload record's thread name.
    thread->threadIndex = 3;
    for (const auto offset : offsets) {
      VynCrashAddrInfo frame;
      frame.offset = offset;
      thread->threadStacks.push_back(frame);
    }
    record->crashThreadInfo = thread;
  }
  return record;
}

// Only its address matters: it is installed over the real handler to look like another library's.
// It must not receive a genuine fault, since returning from one runs the faulting instruction
// again.
void foreignSegvHandler(int) {}

std::string text(const pal::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Member order matters. The folder comes first because the paths below derive from it, and the
// handler comes last so that it is destroyed first, while the defaults, the centre, the model and
// the store it was given still exist.
struct HandlerCoreFixture : ::testing::Test {
  testsupport::TempDir dir{"handler-core"};
  pal::ManualClock clock;
  // The handler is given no clock among its dependencies; this scope is what puts its guard timer
  // on the manual clock, so ticks happen only when a test advances it.
  pal::Clock::Scope clockScope{clock};
  pal::UserDefaults defaults{dir.path() / "defaults.plist"};
  pal::NotificationCenter center;
  pal::Ref<VynModelBase> model = VynModelBase::create(dir.path() / "model");
  pal::Ref<VynFilePersistHandler> store = VynFilePersistHandler::create(dir.path() / "store");
  std::unique_ptr<VynCrashHandler> handler;

  void SetUp() override {
    // The application id and version are the leading part of every crash hash, so the expected
    // hashes below repeat these two texts.
    model->setAppId(std::string("com.example.player"));
    model->setAppVersion("3.1.0");
    VynCrashHandler::Dependencies deps;
    // The model and the store are passed as functions that read the fixture's members when called,
    // while the defaults and the centre are plain pointers. All four rely on the fixture outliving
    // the handler.
    deps.model = [this] { return model; };
    deps.store = [this] { return store; };
    deps.defaults = &defaults;
    deps.center = &center;
    handler = VynCrashHandler::create(std::move(deps));
    // The reset comes before the store is assigned; the other way round it would wipe the pointer
    // again.
    gCallback = CallbackLog{};
    gCallback.store = store.get();
  }
  // Some tests leave the handler installed, so it is removed here if still enabled. Otherwise its
  // signal handlers would stay in place for the tests that follow in the same process.
  void TearDown() override {
    if (handler->enabled()) {
      handler->uninstallHandler();
    }
    // The handler under test registered itself with the signal handler; it goes before the fixture does.
    VynSigHandler::setHooks(nullptr);
    // The store writes its index in the background, and that work has to end before the fixture's
    // members are destroyed.
    store->waitForPendingWrites();
    gCallback = CallbackLog{};
  }

  // The key-value store's file as a later launch reads it (read directly: a second model over the folder
  // would write its own snapshot back).
  pal::Value persistedKey(const std::string& key) {
    // A missing file, a file that is not a dictionary and a missing key all give a null value, so
    // a test that expects null cannot tell these apart, while one that expects a number or true
    // fails in all three.
    const auto file = pal::PropertyList::readFile(dir.path() / "model" / VynModelBase::kStoreFileName);
    const pal::Dictionary* values = file ? file->asDictionary() : nullptr;
    if (values == nullptr) {
      return pal::Value();
    }
    const auto found = values->find(key);
    return found == values->end() ? pal::Value() : found->second;
  }
  // Opens a second store over the same folder and loads it, so the answer comes from what is on
  // disk and not from the memory of the store under test. At most 100 records are asked for.
  std::vector<pal::Ref<VynExpObj>> storedRecords() {
    store->waitForPendingWrites();  // the index is written in the background
    auto reopened = VynFilePersistHandler::create(dir.path() / "store");
    reopened->loadAllDatas();
    return reopened->getAllCrashed(100);
  }
};

TEST_F(HandlerCoreFixture, TheLastCrashKeysReachTheDiskBeforeTheSaveReturns) {
  // The time is in milliseconds and does not fit in 32 bits, so a narrowing anywhere on the way to
  // the file and back would show in the comparison below.
  ASSERT_TRUE(handler->saveCrashData(crashRecord(1'700'000'123'456)));
  // A later launch (a new model over the same folder) reads them: no queued write is needed.
  const pal::Value time = persistedKey(VynModelBase::kLastCrashTimeKey);
  ASSERT_TRUE(time.isNumber());
  EXPECT_EQ(time.asInteger(), 1'700'000'123'456);
  const pal::Value reported = persistedKey(VynModelBase::kLastCrashReportedKey);
  ASSERT_TRUE(reported.isNumber());
  EXPECT_TRUE(reported.boolValue());
}

// Turning the record of the last close off must leave its key absent, not false: the check is for
// null. The crash time does not depend on this setting.
TEST_F(HandlerCoreFixture, WithoutTheLastCloseRecordOnlyTheTimeIsWritten) {
  handler->setEnableLastCloseRecord(false);
  ASSERT_TRUE(handler->saveCrashData(crashRecord(5000)));
  EXPECT_EQ(persistedKey(VynModelBase::kLastCrashTimeKey).asInteger(), 5000);
  EXPECT_TRUE(persistedKey(VynModelBase::kLastCrashReportedKey).isNull());
}

TEST_F(HandlerCoreFixture, ARecordWithoutATypeWritesNothingAndTellsNoListener) {
  std::vector<std::string> order;
  auto listener = std::make_shared<RecordingListener>(order, "a");
  handler->registCrashListerner(listener);
  auto record = crashRecord(5000);
  // The type is the one thing taken away, so the refusal can only come from it. This check
  // precedes even the last-crash keys, unlike the module filters, which run after those keys are
  // written.
  record->type.reset();
  EXPECT_FALSE(handler->crashHapped(record));
  EXPECT_TRUE(order.empty());
  EXPECT_EQ(gCallback.calls, 0);
  EXPECT_TRUE(persistedKey(VynModelBase::kLastCrashTimeKey).isNull());
  EXPECT_TRUE(storedRecords().empty());
}

// One row of the filter table. The include and exclude entries are fragments searched for inside
// the module names collected with the crash.
struct FilterCase {
  const char* name;
  std::vector<std::string> include;
  std::vector<std::string> exclude;
  std::vector<std::string> modules;
  bool saved;
};

// An include list lets a crash through if some module name contains some fragment; an exclude list
// drops it on the same kind of match. With {"Player"}, "libc.so.6" does not match but
// "KivoPlayerCore" does, and one match is enough. When no module names were collected, neither
// list can drop the crash. When both lists match, as in the last row, the exclude list wins.
TEST_F(HandlerCoreFixture, IncludeAndExcludeFiltersDecideWhetherACrashIsSaved) {
  const FilterCase cases[] = {
      {"no filters", {}, {}, {"libc.so.6"}, true},
      {"include found inside a longer name", {"Player"}, {}, {"libc.so.6", "KivoPlayerCore"}, true},
      {"include of another fragment matches", {"Engine", "libc"}, {}, {"libc.so.6"}, true},
      {"include missing", {"Engine"}, {}, {"libc.so.6", "KivoPlayerCore"}, false},
      {"include is case-sensitive", {"player"}, {}, {"KivoPlayerCore"}, false},
      {"include without collected names", {"Engine"}, {}, {}, true},
      {"exclude found inside a longer name", {}, {"libc"}, {"KivoPlayerCore", "libc.so.6"}, false},
      {"exclude missing", {}, {"libgtk"}, {"KivoPlayerCore", "libc.so.6"}, true},
      {"exclude without collected names", {}, {"libc"}, {}, true},
      {"include matched, then exclude drops it",
       {"Player"},
       {"libc"},
       {"KivoPlayerCore", "libc.so.6"},
       false},
  };
  handler->setUserCrashHandlerCallback(&recordingCallback);
  // Rises by one per row, from 1001, and also serves as the row's only frame offset. Each row thus
  // has its own hash and its own last-crash time, so neither a stored record nor a key left by the
  // row before can be mistaken for this row's.
  std::int64_t time = 1000;
  for (const FilterCase& c : cases) {
    SCOPED_TRACE(c.name);
    handler->setIncludeShortNames(c.include);
    handler->setExcludeShortNames(c.exclude);
    // Only the counter is cleared; resetting the whole log would lose the store pointer.
    gCallback.calls = 0;
    ++time;
    const auto saved =
        handler->saveCrashData(crashRecord(time, c.modules, {static_cast<std::uint64_t>(time)}));
    EXPECT_EQ(saved != nullptr, c.saved);
    // A dropped crash never reaches the application callback...
    EXPECT_EQ(gCallback.calls, c.saved ? 1 : 0);
    // ...but the last-crash keys are written before the filters, for saved and dropped crashes alike.
    EXPECT_EQ(persistedKey(VynModelBase::kLastCrashTimeKey).asInteger(), time);
    EXPECT_TRUE(persistedKey(VynModelBase::kLastCrashReportedKey).boolValue());
  }
  // Counted from the table so that a new row needs no change here. Of the ten rows shown, six are
  // saved.
  int savedCount = 0;
  for (const FilterCase& c : cases) {
    savedCount += c.saved ? 1 : 0;
  }
  EXPECT_EQ(storedRecords().size(), static_cast<std::size_t>(savedCount));
}

// For an ordinary crash the callback finds the store still empty, and the record is there once the
// save returns. A record marked as a customized exception skips the callback but is stored all the
// same.
TEST_F(HandlerCoreFixture, TheCallbackRunsOnceBeforeTheRecordIsStoredAndNeverForACustomizedException) {
  handler->setUserCrashHandlerCallback(&recordingCallback);
  ASSERT_TRUE(handler->saveCrashData(crashRecord(1000)));
  EXPECT_EQ(gCallback.calls, 1);
  EXPECT_FALSE(gCallback.storeHadCrashAtCall);
  EXPECT_TRUE(store->hasCrash());

  // Offset 7 gives this record a hash of its own, so it counts as a second crash and not as a
  // repeat of the first.
  auto customized = crashRecord(2000, {}, {7});
  customized->customizedException = true;
  ASSERT_TRUE(handler->saveCrashData(customized));
  // Still one: the count is left over from the first crash.
  EXPECT_EQ(gCallback.calls, 1);
  EXPECT_EQ(storedRecords().size(), 2u);
}

TEST_F(HandlerCoreFixture, TheUploadRecordCarriesTheHashAttachmentsAndTheCutAttachLog) {
  // One character over the limit, the smallest length that must be cut.
  const std::string longLog(VynCrashHandler::kMaxAttachLogLength + 1, 'x');
  handler->setAttachLog(longLog);
  auto record = crashRecord(1000);
  record->crashlog = "the crash log";
  const auto saved = handler->saveCrashData(record);
  ASSERT_TRUE(saved);
  EXPECT_EQ(saved->valueMap()->at("attachDatas"), std::string(VynCrashHandler::kMaxAttachLogLength, 'x'));
  // The identifier keys are sent even when they hold the empty text.
  EXPECT_EQ(saved->valueMap()->count("A4"), 1u);
  EXPECT_EQ(saved->valueMap()->count("norbi"), 1u);
  // A signal crash is stored as type "100"; merging may later change it, as the merge tests show.
  EXPECT_EQ(saved->crashType(), std::optional<std::string>("100"));
  EXPECT_EQ(saved->threadName(), std::optional<std::string>("3"));
  // The hash is the MD5 of the application id, the version, the crash type and the thread
  // identity, joined without separators. Here the identity is the decimal frame offsets 16, 32 and
  // 48 joined by commas.
  EXPECT_EQ(saved->hash(),
            std::optional<std::string>(VynEncryptUtil::MD5("com.example.player3.1.0SIGSEGV16,32,48")));
  ASSERT_TRUE(saved->attachmentList());
  // The crash log travels as an attachment named crash.log, and nothing else is attached when
  // there is no other data.
  ASSERT_EQ(saved->attachmentList()->size(), 1u);
  EXPECT_EQ((*saved->attachmentList())[0]->fileName(), std::optional<std::string>("crash.log"));
  EXPECT_EQ(text((*saved->attachmentList())[0]->data().value_or(pal::Bytes{})), "the crash log");
  // The handler keeps the very object it returned as its current record, not a copy.
  EXPECT_EQ(handler->getCurrExpObj(), saved);

  // Neither an exception stack nor a crashed-thread stack: the thread identity is "err".
  const auto bare = handler->saveCrashData(crashRecord(2000, {}, {}));
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->hash(),
            std::optional<std::string>(VynEncryptUtil::MD5("com.example.player3.1.0SIGSEGVerr")));
  EXPECT_FALSE(bare->threadName());
}

// The three records differ only in time and so share one hash. The first is stored as it is; the
// second and third are folded into it, which raises its count, changes its type and adds their
// times to an attachment.
TEST_F(HandlerCoreFixture, MergingKeepsOneRecordCountingTheLaterOccurrences) {
  handler->setExpMergeUpload(true);
  ASSERT_TRUE(handler->saveCrashData(crashRecord(1000)));
  ASSERT_TRUE(handler->saveCrashData(crashRecord(2000)));
  const auto third = handler->saveCrashData(crashRecord(3000));
  ASSERT_TRUE(third);

  const auto stored = storedRecords();
  ASSERT_EQ(stored.size(), 1u);
  // The first occurrence is not counted: three crashes give 2.
  EXPECT_EQ(stored[0]->dcount(), 2);
  EXPECT_EQ(stored[0]->crashType(), std::optional<std::string>("200"));
  EXPECT_EQ(stored[0]->time(), 1000);  // the first occurrence stays the record's time
  // The record returned for the third crash has taken over the identity of the stored one, so both
  // name the same report.
  EXPECT_EQ(stored[0]->expUid(), third->expUid());
  // Stays empty if no crash_times.log is attached, so the last check then fails instead of passing
  // unnoticed.
  std::optional<std::string> times;
  for (const auto& attachment :
       stored[0]->attachmentList().value_or(std::vector<pal::Ref<VynExpAttachment>>{})) {
    if (attachment->fileName() == std::optional<std::string>("crash_times.log")) {
      EXPECT_EQ(attachment->type(), 11);
      times = text(attachment->data().value_or(pal::Bytes{}));
    }
  }
  // Holds the later occurrences only, in order and parted by semicolons. The first one, 1000, is
  // the record's own time.
  EXPECT_EQ(times, std::optional<std::string>("2000;3000"));
}

// The merged type follows the incoming record, since the stored one is "100" in every row: an
// incoming 104 or 204 gives 204, and the 100, 102 and 107 tried here give 200.
TEST_F(HandlerCoreFixture, AMergedOccurrenceTakesType204OnlyAfterA104Or204) {
  handler->setExpMergeUpload(true);
  const std::pair<const char*, const char*> cases[] = {
      {"100", "200"}, {"102", "200"}, {"104", "204"}, {"204", "204"}, {"107", "200"}};
  int n = 0;
  for (const auto& [incoming, expected] : cases) {
    SCOPED_TRACE(incoming);
    // A fresh hash per row, HASH-1 to HASH-5, makes each pair merge with itself and not with an
    // earlier row.
    const std::string hash = "HASH-" + std::to_string(++n);
    auto first = VynExpObj::make();
    first->setHash(hash);
    first->setTime(100);
    first->setCashTime(100);
    first->setCrashType(std::string("100"));
    ASSERT_TRUE(handler->persistCrashToFile(first));
    auto again = VynExpObj::make();
    again->setHash(hash);
    again->setTime(200);
    again->setCashTime(200);
    again->setCrashType(std::string(incoming));
    ASSERT_TRUE(handler->persistCrashToFile(again));
    EXPECT_EQ(again->crashType(), std::optional<std::string>(expected));
    EXPECT_EQ(again->time(), 100);  // the caller now holds the stored record
    EXPECT_EQ(store->getCrashWithMd5(hash)->crashType(), std::optional<std::string>(expected));
  }
}

// The application's choice outranks the server's, whichever comes later. A choice of false has to
// count as a choice too, otherwise the last call would switch merging back on.
TEST_F(HandlerCoreFixture, TheServersMergeChoiceHoldsUntilTheApplicationChooses) {
  EXPECT_FALSE(handler->isExpMergeUpload());
  handler->setExpMergeStrategy(true);
  EXPECT_TRUE(handler->isExpMergeUpload());
  handler->setExpMergeUpload(false);
  EXPECT_FALSE(handler->isExpMergeUpload());
  handler->setExpMergeStrategy(true);
  EXPECT_FALSE(handler->isExpMergeUpload());
}

TEST_F(HandlerCoreFixture, AStoreThatCannotWriteIsNotReportedAsSavedAndTellsNoListener) {
  std::vector<std::string> order;
  auto listener = std::make_shared<RecordingListener>(order, "a");
  handler->registCrashListerner(listener);
  // The store's folder is replaced by a plain file: every record write fails.
  std::filesystem::remove_all(dir.path() / "store");
  // With a plain file at the folder's path nothing can be created below it, whatever rights the
  // test runs with; taking away write permission would not stop a test run as root.
  testsupport::writeFile(dir.path() / "store", "not a folder");

  EXPECT_FALSE(handler->crashHapped(crashRecord(1000)));
  EXPECT_TRUE(listener->records.empty());
  // The failed record must not linger in the live store's memory either.
  EXPECT_FALSE(store->hasCrash());
  // The last-crash keys live elsewhere and are still written.
  EXPECT_EQ(persistedKey(VynModelBase::kLastCrashTimeKey).asInteger(), 1000);
}

TEST_F(HandlerCoreFixture, ListenersAreToldInRegistrationOrderWithTheSavedRecord) {
  std::vector<std::string> order;
  auto first = std::make_shared<RecordingListener>(order, "first");
  auto second = std::make_shared<RecordingListener>(order, "second");
  handler->registCrashListerner(first);
  // A null listener is ignored: it neither fails the notification nor disturbs the order of the
  // others.
  handler->registCrashListerner(nullptr);
  handler->registCrashListerner(second);

  EXPECT_TRUE(handler->crashHapped(crashRecord(1000)));
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second"}));
  ASSERT_EQ(first->records.size(), 1u);
  // Both listeners get the same object, so a change made by one would be visible to the other.
  EXPECT_EQ(first->records[0], second->records[0]);
  EXPECT_EQ(first->records[0]->hash(), storedRecords().at(0)->hash());

  // A dropped crash tells nobody.
  handler->setExcludeShortNames({"libc"});
  EXPECT_FALSE(handler->crashHapped(crashRecord(2000, {"libc.so.6"})));
  // Still the two entries from the first crash.
  EXPECT_EQ(order.size(), 2u);
}

// Setting the mark to false on a fresh handler does nothing visible. The first true posts the
// notice and writes the default; a second true finds the mark already set and posts nothing more.
TEST_F(HandlerCoreFixture, MarkingACrashPostsTheNoticeAndSetsTheUserDefaultOnce) {
  int notices = 0;
  const auto token = center.addObserver(VynCrashHandler::kAppDidCrashedNotification, nullptr,
                                        [&](const pal::Notification&) { ++notices; });
  handler->setCrashAccidentHappen(false);
  EXPECT_EQ(notices, 0);
  EXPECT_FALSE(defaults.boolForKey(VynCrashHandler::kDidCrashLastSessionKey));
  handler->setCrashAccidentHappen(true);
  handler->setCrashAccidentHappen(true);
  EXPECT_TRUE(handler->isCrashAccidentHappen());
  EXPECT_EQ(notices, 1);
  // Asks a second UserDefaults opened on the same file, so the flag must already have reached the
  // disk and not only the handler's own object.
  EXPECT_TRUE(
      pal::UserDefaults(dir.path() / "defaults.plist").boolForKey(VynCrashHandler::kDidCrashLastSessionKey));
}

// The first question reads the stored flag, remembers the answer and clears the flag on disk.
// Later questions in the same process get the remembered answer, so they still say true although
// the stored flag is now false.
TEST_F(HandlerCoreFixture, ThePreviousRunAnswerIsFixedForTheProcessWhileTheFlagIsCleared) {
  handler->persistLastCrashNeedReport(true);
  EXPECT_TRUE(handler->isLastCloseByCrash());
  EXPECT_FALSE(persistedKey(VynModelBase::kLastCrashReportedKey).boolValue());
  EXPECT_TRUE(handler->isLastCloseByCrash());

  // The next launch over the same store finds the flag cleared.
  VynCrashHandler::Dependencies deps;
  auto nextModel = VynModelBase::create(dir.path() / "model");
  // Captures the new model by value, so the function keeps it alive for as long as the handler
  // holds the function.
  deps.model = [nextModel] { return nextModel; };
  deps.store = [this] { return store; };
  deps.defaults = &defaults;
  deps.center = &center;
  // A new handler has no remembered answer and must read the cleared flag.
  EXPECT_FALSE(VynCrashHandler::create(std::move(deps))->isLastCloseByCrash());
}

TEST_F(HandlerCoreFixture, TheGuardTimerStopsAfterTenTicksAndALaterInstallStopsAtItsFirst) {
  handler->installHandler();
  ASSERT_TRUE(handler->enabled());
  ASSERT_EQ(clock.pendingTimerCount(), 1u);
  // Each of the first nine ticks raises the count by one and leaves exactly one timer waiting for
  // the next.
  for (int tick = 1; tick <= 9; ++tick) {
    clock.advance(VynCrashHandler::kGuardInterval);
    EXPECT_EQ(handler->checkerCount(), static_cast<std::uint64_t>(tick));
    EXPECT_EQ(clock.pendingTimerCount(), 1u);
  }
  // A foreign handler replaced ours: the tenth tick still puts it back, and it is the last tick.
  ::signal(SIGSEGV, &foreignSegvHandler);
  // Confirms that the replacement took effect; without this the check after the tenth tick would
  // prove nothing.
  ASSERT_FALSE(VynSigHandler::sharedInstance().checkHandler());
  // The tick repairs the signal handler and also ends the timer, so reaching the limit must not
  // cut the repair short.
  clock.advance(VynCrashHandler::kGuardInterval);
  EXPECT_EQ(handler->checkerCount(), 10u);
  EXPECT_TRUE(VynSigHandler::sharedInstance().checkHandler());
  EXPECT_EQ(clock.pendingTimerCount(), 0u);
  // Ten more intervals change nothing, which shows that the timer is gone and not merely late.
  clock.advance(10 * VynCrashHandler::kGuardInterval);
  EXPECT_EQ(handler->checkerCount(), 10u);

  // Ten ticks were counted in this handler's life: the next installation's timer stops at its first.
  handler->installHandler();
  EXPECT_EQ(clock.pendingTimerCount(), 1u);
  clock.advance(VynCrashHandler::kGuardInterval);
  // Installing does not reset the count. It goes from 10 to 11, the limit of ten is already
  // reached, and the timer ends after this one tick.
  EXPECT_EQ(handler->checkerCount(), 11u);
  EXPECT_EQ(clock.pendingTimerCount(), 0u);
}

// The timers are looked at only after one more interval has passed, so the test holds whether the
// timer ends at the uninstall or at its next tick. What matters is that the count stays at 1.
TEST_F(HandlerCoreFixture, AnUninstalledHandlersTimerStopsWithoutCounting) {
  handler->installHandler();
  clock.advance(VynCrashHandler::kGuardInterval);
  EXPECT_EQ(handler->checkerCount(), 1u);
  handler->uninstallHandler();
  EXPECT_FALSE(handler->enabled());
  clock.advance(VynCrashHandler::kGuardInterval);
  EXPECT_EQ(handler->checkerCount(), 1u);
  EXPECT_EQ(clock.pendingTimerCount(), 0u);
}

// Reports without a crash: each category is stored under its own crash type with the report's fields.
TEST_F(HandlerCoreFixture, CustomizedExceptionsAreStoredUnderTheirCategorysCrashType) {
  // The owned exception makes this type movable but not copyable, which is why the rows are pushed
  // one by one instead of being given as an initializer list.
  struct Case {
    std::unique_ptr<VynCustomizedException> exception;
    const char* crashType;
    const char* type;
    // Null for the row whose error text is not compared in full; that row is checked only for the
    // absence of the extra message.
    const char* causedBy;
  };
  std::vector<Case> cases;
  auto error = pal::Error::make("NSCocoaErrorDomain", 4, pal::Dictionary{});
  cases.push_back({VynCustomizedException::exceptionWithError(error, std::string(" \n "), std::nullopt),
                   "102", "NSError(NSCocoaErrorDomain:4)", nullptr});
  // The crash type is not simply the category plus 100: 4 gives 104 and 6 gives 106, but 5 gives
  // 107. A missing name becomes "Error" in the row for 5, and a missing reason becomes "nil" in
  // the row for 6.
  cases.push_back(
      {VynCustomizedException::exceptionWithType(4, std::string("NullReference"), std::string("boom"),
                                                 std::vector<std::string>{"at A.B()", "at C.D()"},
                                                 VynCustomizedException::ExtraInfo{{"level", "3"}}),
       "104", "NullReference", "boom"});
  cases.push_back(
      {VynCustomizedException::exceptionWithType(5, std::nullopt, std::string("x is undefined"),
                                                 std::vector<std::string>{"f@app.js:1"}, std::nullopt),
       "107", "Error", "x is undefined"});
  cases.push_back({VynCustomizedException::exceptionWithType(6, std::string("LuaError"), std::nullopt,
                                                             std::nullopt, std::nullopt),
                   "106", "LuaError", "nil"});
  // Has to be set before the report is made, as the attachment is packed into the stored record.
  cases[1].exception->setAttachmentLog(std::string("the script log"));
  for (Case& c : cases) {
    ASSERT_TRUE(c.exception) << c.crashType;
    // False keeps the process running after the report, and passing the fixture's handler makes
    // the record land in this test's store.
    c.exception->reportExceptionAndQuit(false, *handler);
  }
  const auto stored = storedRecords();
  ASSERT_EQ(stored.size(), cases.size());
  for (const Case& c : cases) {
    // Found by crash type, which is different in every row, so the order in which the store
    // returns records does not matter.
    const auto found = std::find_if(stored.begin(), stored.end(),
                                    [&](const auto& record) { return record->crashType() == c.crashType; });
    ASSERT_NE(found, stored.end()) << c.crashType;
    const auto& record = *found;
    EXPECT_EQ(record->exceptionType(), std::optional<std::string>(c.type));
    if (c.causedBy != nullptr) {
      EXPECT_EQ(record->causedBy(), std::optional<std::string>(c.causedBy));
    } else {
      // A reason of spaces and line breaks adds no extra message: the error text is the description alone.
      EXPECT_EQ(record->causedBy()->find("***["), std::string::npos);
    }
  }
  // Dereferenced without a check because the loop above has already asserted that a record of type
  // 104 exists.
  const auto csharp = *std::find_if(stored.begin(), stored.end(),
                                    [](const auto& record) { return record->crashType() == "104"; });
  // The frames are joined by line breaks, with none at the end.
  EXPECT_EQ(csharp->callStack(), std::optional<std::string>("at A.B()\nat C.D()"));
  ASSERT_TRUE(csharp->userMap());
  EXPECT_EQ(csharp->userMap()->at("level").stringValue(), "3");
  ASSERT_TRUE(csharp->attachmentList());
  EXPECT_EQ(text((*csharp->attachmentList())[0]->data().value_or(pal::Bytes{})), "the script log");

  std::vector<std::string> lines;
  VynLog::setLevel(5);
  // The sink refers to a local vector, so it must be removed before the test ends; the level is
  // global as well and is put back to 0.
  VynLog::setSink([&](const std::string& line) { lines.push_back(line); });
  const auto unknown = VynCustomizedException::exceptionWithType(7, std::string("Other"), std::string("why"),
                                                                 std::nullopt, std::nullopt);
  // Category 7 has no crash type, so no record is built and the refusal is only logged.
  EXPECT_EQ(unknown->packetCrashData(), nullptr);
  VynLog::setSink({});
  VynLog::setLevel(0);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "<INFO> <VYN> Not support data to report, 7, Other, why"),
            lines.end());
}

// Frames are numbered by their position after the skipped ones are dropped. With one skipped, "1
// caller + 12" is at position 0; the empty line is at position 1 and is left out but still uses up
// its number, so "7 main" becomes "2 main". A line without a leading number stays as it is.
TEST(CustomizedExceptionTest, ReportedFramesLoseTheSkippedOnesAndAreRenumberedFromZero) {
  VynCustomizedException native(VynCustomizedException::kCategoryCocoa, "E", std::nullopt);
  EXPECT_TRUE(native.setCallStackSymbols({"0 report", "1   caller + 12", "", "7 main", "no number"}, 1));
  EXPECT_EQ(native.callStackReturnSymbols(),
            (std::vector<std::string>{"0   caller + 12", "2 main", "no number"}));
  // The first stack wins: a second one is refused, and the return value tells the caller.
  EXPECT_FALSE(native.setCallStackSymbols({"0 other"}, 0)) << "a stack already set is kept";

  VynCustomizedException lua(VynCustomizedException::kCategoryLua, "E", std::nullopt);
  // For this category frames are still skipped, but the remaining text is not renumbered, so the
  // leading 1 stays.
  EXPECT_TRUE(lua.setCallStackSymbols({"0 skipped", "1 kept as it is"}, 1));
  EXPECT_EQ(lua.callStackReturnSymbols(), (std::vector<std::string>{"1 kept as it is"}));
}

}  // namespace
