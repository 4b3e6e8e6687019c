// The crash store on a temporary folder: saving, updating and merging records, the upload and deletion
// selections, the stray-file sweep, damaged index files, summaries and the strategy file.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/tests/LogCapture.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynFilePersistHandler.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/PropertyList.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The store is told that today starts at kToday, so age is judged against these fixed values and
// not the real clock. kEarlier is one millisecond before that midnight and counts as an earlier
// day; kLaterToday is one hour after it, 3'600'000 ms, and counts as today.
constexpr std::int64_t kToday = 1'700'000'000'000;  // local midnight as the store sees it
constexpr std::int64_t kEarlier = kToday - 1;
constexpr std::int64_t kLaterToday = kToday + 3'600'000;

// A cashTime of 0 means "the same as time". The call stack is built from the hash, so a record
// read back also shows whose file it came from: a stack of BBB under the hash AAA would mean that
// one file overwrote the other.
pal::Ref<VynExpObj> makeRecord(const std::string& hash, std::int64_t time, std::int64_t cashTime = 0) {
  auto record = std::make_shared<VynExpObj>();
  record->setHash(hash);
  record->setTime(time);
  record->setCashTime(cashTime == 0 ? time : cashTime);
  record->setCrashType(std::string("100"));
  record->setCallStack("stack of " + hash);
  return record;
}

// The set drops order and duplicates, so tests that care about how many records came back check
// the size separately. A record without a hash appears as an empty string.
std::set<std::string> hashesOf(const std::vector<pal::Ref<VynExpObj>>& records) {
  std::set<std::string> hashes;
  for (const auto& record : records) {
    hashes.insert(record->hash().value_or(""));
  }
  return hashes;
}

// Lists one level only, names starting with a dot included, and throws if the folder does not
// exist. Deletions and index rewrites are queued by the store, so call waitForPendingWrites first
// or the listing may show an in-between state.
std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

// Every store made here works on the same folder, so one test can play several launches in a row.
// dir is declared before stores and is therefore destroyed after them.
struct StoreFixture : ::testing::Test {
  testsupport::TempDir dir{"crash-store"};
  bool versionChanged = false;

  // Returns a store that has not loaded anything yet; tests that need the index call loadAllDatas
  // themselves or use reopen.
  pal::Ref<VynFilePersistHandler> makeStore() {
    VynFilePersistHandler::Hooks hooks;
    // Captures the fixture and reads the flag at the time of the call, so a test can change
    // versionChanged after one store was made and before the next one loads.
    hooks.isVersionChanged = [this] { return versionChanged; };
    hooks.todayStart = [] { return kToday; };
    auto store = VynFilePersistHandler::create(dir.path() / "store", std::move(hooks));
    stores.push_back(store);
    return store;
  }
  // A store made again on the same folder, loaded from disk as at the next launch.
  pal::Ref<VynFilePersistHandler> reopen() {
    // Does not wait for the writes of earlier stores. That is fine after saveOneCrash and
    // updateOneCrash, whose results must be on disk when they return, but after a deletion or a
    // summary or strategy change the test has to wait for the old store first.
    auto store = makeStore();
    store->loadAllDatas();
    return store;
  }
  fs::path folder() const { return dir.path() / "store"; }

  // Writes an index file and record files by hand.
  struct Entry {
    std::string hash;
    bool uplaoded;
    bool hasNew;
    std::int64_t time;
  };
  // Record files are numbered by position, so the first entry is in crash_hand-0.data and the
  // second in crash_hand-1.data; tests rely on this to damage or remove a certain one. A failed
  // ASSERT here leaves only this helper, and the calling test goes on.
  void writeStoredIndex(const std::vector<Entry>& entries) {
    fs::create_directories(folder());
    pal::Dictionary index;
    int n = 0;
    for (const auto& e : entries) {
      VynCrashMetaData meta;
      meta.setMd5(e.hash);
      meta.setFile("crash_hand-" + std::to_string(n++) + ".data");
      meta.setTime(e.time);
      meta.setHasNew(e.hasNew);
      meta.setUplaoded(e.uplaoded);
      index.emplace(e.hash, *meta.encodeData());
      const auto record = makeRecord(e.hash, e.time)->encodeData();
      ASSERT_TRUE(pal::FileUtils::writeFileAtomically(folder() / *meta.file(), record));
    }
    ASSERT_TRUE(pal::PropertyList::writeFile(folder() / VynFilePersistHandler::kCrashMetaFileName,
                                             pal::Value(std::move(index)), pal::PropertyListFormat::Binary));
  }

  // Runs before the fixture's members are destroyed, so no store still has queued work on the
  // folder when dir goes away.
  void TearDown() override {
    for (auto& store : stores) {
      store->waitForPendingWrites();
    }
  }

  // Keeps each store alive until the end of the test, even when the test's own reference went out
  // of scope, so that TearDown can wait for it.
  std::vector<pal::Ref<VynFilePersistHandler>> stores;
};

// There is no wait between saving and reopening: a crash record and its index entry must be on
// disk as soon as saveOneCrash returns, since a crashing process may not live long enough for
// queued work.
TEST_F(StoreFixture, SavedRecordsComeBackFromDiskAtTheNextLaunch) {
  auto store = makeStore();
  store->loadAllDatas();
  ASSERT_TRUE(store->saveOneCrash(makeRecord("AAA", kLaterToday)));
  ASSERT_TRUE(store->saveOneCrash(makeRecord("BBB", kLaterToday + 5000)));

  auto next = reopen();
  EXPECT_TRUE(next->hasCrash());
  const auto metas = next->allCrashMetas();
  ASSERT_EQ(metas.size(), 2u);
  EXPECT_TRUE(metas.at("AAA")->hasNew());
  EXPECT_FALSE(metas.at("AAA")->uplaoded());
  EXPECT_EQ(metas.at("AAA")->time(), kLaterToday);
  // The name is made from the record's cashTime, which makeRecord sets equal to time here.
  EXPECT_EQ(*metas.at("AAA")->file(), VynFilePersistHandler::crashFileNameFor(kLaterToday));
  const auto record = next->getCrashWithMd5("BBB");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->callStack(), std::optional<std::string>("stack of BBB"));
  EXPECT_EQ(next->getLatestCrash()->hash(), std::optional<std::string>("BBB"));
}

TEST_F(StoreFixture, TwoRecordsOfTheSameSecondKeepTheirOwnFiles) {
  auto store = makeStore();
  store->loadAllDatas();
  // The cash times differ by 800 ms but fall in the same second, and file names go down to the
  // second only. Both records would get the same name, so the store has to pick another for the
  // second one; otherwise AAA would read back the stack of BBB.
  ASSERT_TRUE(store->saveOneCrash(makeRecord("AAA", kLaterToday, kLaterToday + 100)));
  ASSERT_TRUE(store->saveOneCrash(makeRecord("BBB", kLaterToday, kLaterToday + 900)));

  auto next = reopen();
  const auto metas = next->allCrashMetas();
  ASSERT_EQ(metas.size(), 2u);
  EXPECT_NE(*metas.at("AAA")->file(), *metas.at("BBB")->file());
  EXPECT_EQ(next->getCrashWithMd5("AAA")->callStack(), std::optional<std::string>("stack of AAA"));
  EXPECT_EQ(next->getCrashWithMd5("BBB")->callStack(), std::optional<std::string>("stack of BBB"));
}

// The record file has to be written before the index learns of it. If the entry were added first,
// a failed write would leave hasCrash true with no record behind it.
TEST_F(StoreFixture, AFailedWriteIsReportedAndLeavesTheIndexAlone) {
  crashtest::LogCapture log;
  auto store = makeStore();
  store->loadAllDatas();
  // The folder is removed after loading, and a save is expected to fail rather than make it again.
  fs::remove_all(folder());  // nothing can be written any more

  EXPECT_FALSE(store->saveOneCrash(makeRecord("AAA", kLaterToday)));
  EXPECT_FALSE(store->hasCrash());
  EXPECT_FALSE(store->saveOneCrash(nullptr));
  const auto path = folder() / VynFilePersistHandler::crashFileNameFor(kLaterToday);
  EXPECT_TRUE(log.contains("<ERROR> <VYN> Fail to save crash to path " + path.string()));
}

// The rule in the table is hasNew = not reported, or dcount above 0. For example, reported with a
// count of 0 gives false, while reported with a count of 2 gives true.
TEST_F(StoreFixture, UpdateSetsTheFlagsFromTheCountAndTheReportedState) {
  struct Case {
    bool uplaoded;
    std::int32_t dcount;
    bool hasNew;
  };
  const Case cases[] = {
      {false, 0, true},  // never reported: it still holds an unreported occurrence
      {false, 3, true},
      {true, 0, false},  // reported, nothing new since
      {true, 2, true},   // reported, then hit again
  };
  auto store = makeStore();
  store->loadAllDatas();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "uplaoded " << c.uplaoded << " dcount " << c.dcount);
    auto record = makeRecord("H", kLaterToday);
    // Saving the same hash again replaces the entry left by the previous case and sets hasNew back
    // to true, so the false expected in the third case can only come from the update.
    ASSERT_TRUE(store->saveOneCrash(record));
    record->setDcount(c.dcount);
    ASSERT_TRUE(store->updateOneCrash(record, c.uplaoded));
    const auto meta = reopen()->allCrashMetas().at("H");
    EXPECT_EQ(meta->hasNew(), c.hasNew);
    EXPECT_EQ(meta->uplaoded(), c.uplaoded);
  }
  // An update never creates an entry: a hash the index does not know is refused, and so is a null
  // record.
  EXPECT_FALSE(store->updateOneCrash(makeRecord("unknown", 1)));
  EXPECT_FALSE(store->updateOneCrash(nullptr, true));
}

TEST_F(StoreFixture, AMergedOccurrenceMarksAReportedRecordNewAgainAndKeepsItsFile) {
  auto store = makeStore();
  store->loadAllDatas();
  auto record = makeRecord("H", kEarlier);
  ASSERT_TRUE(store->saveOneCrash(record));
  const auto file = *store->allCrashMetas().at("H")->file();
  // Reported (merge mode keeps the record with its count cleared).
  ASSERT_TRUE(store->updateOneCrash(record, true));
  // Reported, nothing new and older than today: all three together make a record deletable.
  EXPECT_EQ(hashesOf(store->getCrashesNeedDel()), std::set<std::string>{"H"});

  // The crash handler merges a later occurrence into the stored record.
  auto stored = store->getCrashWithMd5("H");
  ASSERT_TRUE(stored);
  stored->setDcount(1);
  stored->setCallStack(std::string("t2;t3"));
  // Without the second argument the reported flag keeps its stored value, here true. With a count
  // of 1 the record becomes new again, which takes it off the deletion list.
  ASSERT_TRUE(store->updateOneCrash(stored));

  auto next = reopen();
  const auto meta = next->allCrashMetas().at("H");
  EXPECT_TRUE(meta->hasNew());
  EXPECT_TRUE(meta->uplaoded());
  // The first occurrence's time has to stay. If the merge moved it to today, the record would
  // count as reported with news of today and would not be selected for upload below.
  EXPECT_EQ(meta->time(), kEarlier);
  EXPECT_EQ(*meta->file(), file);
  EXPECT_EQ(next->getCrashWithMd5("H")->callStack(), std::optional<std::string>("t2;t3"));
  EXPECT_TRUE(next->getCrashesNeedDel().empty());
  EXPECT_EQ(hashesOf(next->getCrashesNeedUpload(10)), std::set<std::string>{"H"});
}

// The rows spell out two rules. Upload takes whatever was never reported, plus reported records
// with news whose time is before today. Deletion takes only reported records without news from
// before today. A reported record of today is therefore in neither list, whether it has news or
// not.
TEST_F(StoreFixture, SelectionForUploadAndForDeletion) {
  struct Row {
    Entry entry;
    bool upload;
    bool del;
  };
  const Row rows[] = {
      {{"new-today", false, true, kLaterToday}, true, false},
      {{"unreported-old", false, false, kEarlier}, true, false},  // never deleted unsent
      {{"reported-new-today", true, true, kLaterToday}, false, false},
      {{"reported-new-old", true, true, kEarlier}, true, false},
      {{"reported-old", true, false, kEarlier}, false, true},
      {{"reported-today", true, false, kLaterToday}, false, false},
  };
  std::vector<Entry> entries;
  std::set<std::string> upload, del;
  for (const auto& row : rows) {
    entries.push_back(row.entry);
    if (row.upload) {
      upload.insert(row.entry.hash);
    }
    if (row.del) {
      del.insert(row.entry.hash);
    }
  }
  writeStoredIndex(entries);
  auto store = reopen();
  EXPECT_EQ(hashesOf(store->getCrashesNeedUpload(100)), upload);
  EXPECT_EQ(hashesOf(store->getCrashesNeedDel()), del);
  // Three rows qualify for upload, so a limit of 2 really cuts the list. Zero and negative limits
  // select nothing; they do not mean "no limit".
  EXPECT_EQ(store->getCrashesNeedUpload(2).size(), 2u);
  EXPECT_TRUE(store->getCrashesNeedUpload(0).empty());
  EXPECT_TRUE(store->getCrashesNeedUpload(-1).empty());
  // Ignores the flags: all six rows are candidates and only the limit of 4 applies.
  EXPECT_EQ(store->getAllCrashed(4).size(), 4u);
}

// One bad entry must not cost the others: a file that is no dictionary gives an empty index, while
// in a readable dictionary each entry is judged alone.
TEST_F(StoreFixture, DamagedIndexFilesLoadAsAnEmptyOrPartialIndex) {
  VynCrashMetaData good;
  good.setMd5(std::string("GOOD"));
  good.setFile(std::string("crash_good.data"));
  VynCrashMetaData escaping;
  escaping.setMd5(std::string("ESC"));
  escaping.setFile(std::string("../outside.data"));

  struct Case {
    const char* name;
    pal::Bytes bytes;
    std::set<std::string> hashes;
  };
  // Of the four entries only GOOD stays. ESC names a file outside the folder, TEXT is a string
  // where data is expected, and JUNK is data that does not decode. The case is written as XML, so
  // reading must not depend on the binary format the other cases use.
  pal::Dictionary mixed;
  mixed.emplace("GOOD", *good.encodeData());
  mixed.emplace("ESC", *escaping.encodeData());
  mixed.emplace("TEXT", "not an archive");
  mixed.emplace("JUNK", pal::Bytes{1, 2, 3});
  const Case cases[] = {
      {"garbage", {0xde, 0xad, 0xbe, 0xef}, {}},
      {"empty file", {}, {}},
      {"an array",
       *pal::PropertyList::write(pal::Value(pal::Array{1, 2}), pal::PropertyListFormat::Binary),
       {}},
      {"mixed entries", *pal::PropertyList::write(pal::Value(mixed), pal::PropertyListFormat::Xml), {"GOOD"}},
  };
  fs::create_directories(folder());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(
        pal::FileUtils::writeFileAtomically(folder() / VynFilePersistHandler::kCrashMetaFileName, c.bytes));
    auto store = reopen();
    std::set<std::string> hashes;
    for (const auto& [hash, meta] : store->allCrashMetas()) {
      hashes.insert(hash);
    }
    EXPECT_EQ(hashes, c.hashes);
    // GOOD is in the index but has no record file here, so the selections come back empty for it
    // as well.
    EXPECT_TRUE(store->getCrashesNeedUpload(10).empty());
    EXPECT_TRUE(store->getAllCrashed(10).empty());
  }
}

// Earlier versions hid the record files; they are renamed without the dot at start, while the index
// still holds the old names until the store rewrites it.
TEST_F(StoreFixture, IndexEntriesWithTheHiddenNamesOfEarlierVersionsFindTheRenamedFiles) {
  fs::create_directories(folder());
  pal::Dictionary index;
  // Hides the fixture's Entry inside this test. indexed is the name the index holds, onDisk the
  // name the file really has; they differ only for OLD.
  struct Entry {
    const char* hash;
    const char* indexed;
    const char* onDisk;
  };
  const Entry entries[] = {
      {"OLD", ".crash_2024-01-02-03-04-05.data", "crash_2024-01-02-03-04-05.data"},
      {"NEW", "crash_2024-01-02-03-04-06.data", "crash_2024-01-02-03-04-06.data"},
      {"DOT", ".other.data", ".other.data"},  // not a record name of any version: left as it is
  };
  for (const auto& e : entries) {
    VynCrashMetaData meta;
    meta.setMd5(std::string(e.hash));
    meta.setFile(std::string(e.indexed));
    meta.setTime(kLaterToday);
    index.emplace(e.hash, *meta.encodeData());
    ASSERT_TRUE(pal::FileUtils::writeFileAtomically(folder() / e.onDisk,
                                                    makeRecord(e.hash, kLaterToday)->encodeData()));
  }
  ASSERT_TRUE(pal::PropertyList::writeFile(folder() / VynFilePersistHandler::kCrashMetaFileName,
                                           pal::Value(std::move(index)), pal::PropertyListFormat::Binary));

  auto store = reopen();
  for (const char* hash : {"OLD", "NEW", "DOT"}) {
    const auto record = store->getCrashWithMd5(hash);
    ASSERT_TRUE(record) << hash;
    EXPECT_EQ(record->callStack(), std::string("stack of ") + hash);
  }
  // The rewritten index is queued. Without this wait the next store could still load the old
  // dotted name.
  store->waitForPendingWrites();
  // The index was rewritten with the new name, and the sweep sees the renamed file as the record's.
  auto next = reopen();
  EXPECT_EQ(*next->allCrashMetas().at("OLD")->file(), "crash_2024-01-02-03-04-05.data");
  EXPECT_EQ(*next->allCrashMetas().at("DOT")->file(), ".other.data");
  // The sweep compares file names with the index. Had the index kept the dotted name, the renamed
  // file would look stray and the record would be lost.
  EXPECT_TRUE(next->deleteAllInvalidCrashes());
  next->waitForPendingWrites();
  EXPECT_TRUE(fs::exists(folder() / "crash_2024-01-02-03-04-05.data"));
}

// The two failures are treated differently when a record is asked for by its hash: a file that
// does not decode is deleted along with its entry, while an entry whose file is not there is kept.
TEST_F(StoreFixture, AnUndecodableRecordLeavesTheIndexAndAMissingOneStays) {
  writeStoredIndex({{"BAD", false, true, kLaterToday}, {"GONE", false, true, kLaterToday}});
  const auto bad = folder() / "crash_hand-0.data";
  ASSERT_TRUE(pal::FileUtils::writeFileAtomically(bad, pal::Bytes{'x', 'y'}));
  fs::remove(folder() / "crash_hand-1.data");

  auto store = reopen();
  EXPECT_TRUE(store->getCrashesNeedUpload(10).empty());  // the selection skips both and removes nothing
  EXPECT_EQ(store->allCrashMetas().size(), 2u);
  EXPECT_FALSE(store->getCrashWithMd5("BAD"));
  EXPECT_FALSE(store->getCrashWithMd5("GONE"));
  store->waitForPendingWrites();
  EXPECT_EQ(store->allCrashMetas().size(), 1u);
  EXPECT_TRUE(store->allCrashMetas().count("GONE"));
  EXPECT_FALSE(fs::exists(bad));
  EXPECT_EQ(reopen()->allCrashMetas().size(), 1u);
}

// A file is stray when it is named like a crash record and no index entry points to it; both
// conditions are needed, so other.txt survives even the deletion of all crashes.
TEST_F(StoreFixture, TheSweepRemovesOnlyStrayCrashFiles) {
  auto store = makeStore();
  store->loadAllDatas();
  ASSERT_TRUE(store->saveOneCrash(makeRecord("OLD", kLaterToday)));
  const auto replaced = *store->allCrashMetas().at("OLD")->file();
  // The same crash saved again replaces the index entry; the earlier file is now stray.
  ASSERT_TRUE(store->saveOneCrash(makeRecord("OLD", kLaterToday + 2000)));
  // The second save is 2000 ms later, so it gets a name of its own and the first file stays behind
  // until the sweep.
  const auto current = *store->allCrashMetas().at("OLD")->file();
  testsupport::writeFile(folder() / "crash_left-over.data", "x");
  testsupport::writeFile(folder() / "other.txt", "x");
  EXPECT_TRUE(fs::exists(folder() / replaced));

  EXPECT_TRUE(store->deleteAllInvalidCrashes());
  store->waitForPendingWrites();
  EXPECT_EQ(filesIn(folder()),
            (std::set<std::string>{VynFilePersistHandler::kCrashMetaFileName, current, "other.txt"}));

  // Takes the index file away too, unlike the sweep, which keeps it.
  EXPECT_TRUE(store->deleteAllCrashes());
  store->waitForPendingWrites();
  EXPECT_EQ(filesIn(folder()), std::set<std::string>{"other.txt"});
}

TEST_F(StoreFixture, DeletionRemovesFilesAndRewritesTheIndex) {
  auto store = makeStore();
  store->loadAllDatas();
  auto a = makeRecord("A", kLaterToday);
  auto b = makeRecord("B", kLaterToday + 1000);
  auto c = makeRecord("C", kLaterToday + 2000);
  for (const auto& r : {a, b, c}) {
    ASSERT_TRUE(store->saveOneCrash(r));
  }
  EXPECT_TRUE(store->deleteCrash(a));
  // The entry went with the first call, so deleting the same record again reports false.
  EXPECT_FALSE(store->deleteCrash(a));
  EXPECT_FALSE(store->deleteCrash(nullptr));
  EXPECT_FALSE(store->deleteCrashes({}));
  // One known record in the list is enough for success; the unknown one is passed over.
  EXPECT_TRUE(store->deleteCrashes({b, makeRecord("unknown", 1)}));
  store->waitForPendingWrites();
  auto next = reopen();
  EXPECT_EQ(next->allCrashMetas().size(), 1u);
  EXPECT_TRUE(next->allCrashMetas().count("C"));
  EXPECT_EQ(filesIn(folder()),
            (std::set<std::string>{VynFilePersistHandler::kCrashMetaFileName,
                                   VynFilePersistHandler::crashFileNameFor(c->cashTime())}));
  // A save after a queued rewrite is never undone by it.
  EXPECT_TRUE(next->deleteCrash(c));
  // The deletion of C only queued an index rewrite, while this save writes the index at once. The
  // queued job must write the index as it is when it runs; a copy taken at the deletion would drop
  // D again.
  ASSERT_TRUE(next->saveOneCrash(makeRecord("D", kLaterToday)));
  next->waitForPendingWrites();
  EXPECT_TRUE(reopen()->allCrashMetas().count("D"));
}

TEST_F(StoreFixture, SummariesAreWrittenOnlyWhenChangedAndKeepTheirOrder) {
  auto store = makeStore();
  store->loadAllDatas();
  // The start times are out of order on purpose: sorting either way would not give 30 first and 20
  // last.
  for (std::int64_t t : {30, 10, 20}) {
    auto summary = std::make_shared<VynSummaryInfo>();
    summary->setStartTime(t);
    store->saveOneData(summary);
  }
  const auto file = folder() / VynFilePersistHandler::kUserInfoFileName;
  store->persistAllUserInfoDatas();
  store->waitForPendingWrites();
  auto next = reopen();
  ASSERT_EQ(next->getCurrSize(), 3u);
  EXPECT_EQ(next->getAllDatas()[0]->startTime(), 30);
  EXPECT_EQ(next->getAllDatas()[2]->startTime(), 20);

  // Removing the file makes a needless write visible, as it would bring the file back.
  fs::remove(file);
  store->persistAllUserInfoDatas();  // nothing changed since the last write
  store->waitForPendingWrites();
  EXPECT_FALSE(fs::exists(file));

  // This store still holds all three summaries in memory, so its rewrite creates the removed file
  // again with the two that are left.
  next->deleteDatas({next->getAllDatas()[1]});
  next->waitForPendingWrites();
  EXPECT_EQ(reopen()->getCurrSize(), 2u);
  next->deleteAllUserDatas();
  next->waitForPendingWrites();
  const auto stored = pal::PropertyList::readFile(file);
  // Deleting all summaries leaves a file with an empty array, not an absent file.
  ASSERT_TRUE(stored && stored->isArray());
  EXPECT_TRUE(stored->asArray()->empty());
}

// The two undecodable bytes become a summary with default values, start time 0, instead of being
// skipped, so the one behind it stays at index 1.
TEST_F(StoreFixture, ASummaryThatDoesNotDecodeKeepsItsPlace) {
  auto summary = std::make_shared<VynSummaryInfo>();
  summary->setStartTime(42);
  fs::create_directories(folder());
  ASSERT_TRUE(pal::PropertyList::writeFile(folder() / VynFilePersistHandler::kUserInfoFileName,
                                           pal::Value(pal::Array{pal::Bytes{9, 9}, summary->encodeData()}),
                                           pal::PropertyListFormat::Binary));
  auto store = reopen();
  ASSERT_EQ(store->getCurrSize(), 2u);
  EXPECT_EQ(store->getAllDatas()[0]->startTime(), 0);
  EXPECT_EQ(store->getAllDatas()[1]->startTime(), 42);
}

TEST_F(StoreFixture, AVersionChangeDropsSummariesAndCrashesAndIgnoresTheStoredStrategy) {
  {
    auto store = makeStore();
    store->loadAllDatas();
    ASSERT_TRUE(store->saveOneCrash(makeRecord("A", kLaterToday)));
    store->saveOneData(std::make_shared<VynSummaryInfo>());
    store->persistAllUserInfoDatas();
    auto strategy = std::make_shared<VynLocalStrategy>();
    strategy->setUserInfoEnable(false);
    store->saveCommonStrategy(strategy);
    store->waitForPendingWrites();
  }
  // Set only now, so the first store loaded and saved as an unchanged version and the next one
  // sees the change while loading.
  versionChanged = true;
  auto store = reopen();
  store->waitForPendingWrites();
  EXPECT_FALSE(store->hasCrash());
  EXPECT_EQ(store->getCurrSize(), 0u);
  // The strategy file stays on disk but is not used: it was stored with userInfoEnable false, and
  // the check below gets the default true.
  EXPECT_EQ(filesIn(folder()), std::set<std::string>{VynFilePersistHandler::kStrategyFileName});
  EXPECT_TRUE(store->loadCommonStrategyFile()->userInfoEnable());
}

TEST_F(StoreFixture, TheStrategyIsKeptAcrossLaunchesAndDeletedBackToTheDefaults) {
  auto store = makeStore();
  auto strategy = std::make_shared<VynLocalStrategy>();
  strategy->setUserInfoEnable(false);
  strategy->setStrategylastUpdateTime(77);
  store->saveCommonStrategy(strategy);
  store->saveCommonStrategy(nullptr);
  // Compares pointers: the store hands back the very object it was given, and saving null in
  // between did not replace it.
  EXPECT_EQ(store->loadCommonStrategyFile(), strategy);
  store->waitForPendingWrites();

  auto next = reopen();
  const auto loaded = next->loadCommonStrategyFile();
  EXPECT_FALSE(loaded->userInfoEnable());
  EXPECT_EQ(loaded->strategylastUpdateTime(), 77);

  next->deleteCommonStrategy();
  next->waitForPendingWrites();
  EXPECT_TRUE(next->loadCommonStrategyFile()->userInfoEnable());
  EXPECT_FALSE(fs::exists(folder() / VynFilePersistHandler::kStrategyFileName));

  // A file that cannot be read as a strategy counts like none at all, so the default true applies.
  testsupport::writeFile(folder() / VynFilePersistHandler::kStrategyFileName, "damaged");
  EXPECT_TRUE(reopen()->loadCommonStrategyFile()->userInfoEnable());
}

TEST_F(StoreFixture, ChangeDbPathMovesTheStoreOnlyToAFolderItCanMake) {
  auto store = makeStore();
  EXPECT_FALSE(store->changeDbPath(std::nullopt));
  // Only the last folder of a path is created. Here its parent does not exist either, so the call
  // fails and the store stays where it was, whereas "moved" sits directly in an existing folder.
  EXPECT_FALSE(store->changeDbPath(dir.path() / "missing" / "deeper"));
  EXPECT_EQ(store->folderPath(), folder());
  ASSERT_TRUE(store->changeDbPath(dir.path() / "moved"));
  EXPECT_EQ(store->folderPath(), dir.path() / "moved");
  ASSERT_TRUE(store->saveOneCrash(makeRecord("A", kLaterToday)));
  EXPECT_TRUE(fs::exists(dir.path() / "moved" / VynFilePersistHandler::kCrashMetaFileName));
}

// Names from the index are joined to the store's folder. An empty name or a dot stands for the
// folder itself, and joining an absolute path discards the folder altogether. A leading dot alone
// is no reason to refuse, as the .other.data entry above shows.
TEST(StoreNames, FileNamesThatWouldLeaveTheFolderAreRefused) {
  for (const char* name : {"", ".", "..", "../x", "a/b", "/etc/passwd"}) {
    EXPECT_FALSE(VynFilePersistHandler::isSafeFileName(name)) << name;
  }
  EXPECT_TRUE(VynFilePersistHandler::isSafeFileName("crash_2024-01-02-03-04-05.data"));
}

}  // namespace
