/*
 * Exercises preference storage end to end: values go into a space, a background write carries a
 * snapshot of them to one file per space, and a second manager made on the same folder reads them
 * back. Most tests share a fixture with a temporary base folder, so making another manager there
 * plays the part of a later start. Since saves run behind the caller, a test waits for pending
 * saves or synchronizes before it looks at a file. Where the timing of a write matters, a
 * substitute writer holds the first write or makes writes fail. The last two tests use the
 * installation's own folder, whose name is kept in the user defaults.
 */
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <future>
#include <thread>

#include "KVPEngine/tests/NetworkTestServer.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/KeyedArchiver.h"
#include "pal/foundation/KeyedUnarchiver.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/UUID.h"
#include "pal/foundation/UserDefaults.h"
#include "pal/system/StandardFolders.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Keeps a flag in place of the manager itself, so a recorded call holds no reference that would
// prolong the manager's life.
struct Call {
  std::string key;
  pal::Dictionary change;
  bool hadManager;
};

class RecordingObserver : public KVPPStorageObserver {
 public:
  void observePreferenceValueKey(KVPPStorageSpace&,
                                 const pal::Ref<KVPPStorageManager>& manager,
                                 const std::string& key,
                                 const pal::Dictionary& change) override {
    calls.push_back({key, change, manager != nullptr});
  }
  std::vector<Call> calls;
};

// Counts the space's file writes and passes them on to the file; holds the first one until release(), so
// that the changes made meanwhile find a write in flight. Writes fail while `failing` is set.
class HeldWriter {
 public:
  // The returned function captures this object by pointer, so the HeldWriter must outlive the
  // writes of the space it is given to. The tests declare it before the manager, which makes it
  // the last of the two to be destroyed.
  KVPFileStorageSpace::SnapshotWriter writer() {
    return [this](const pal::Ref<KVPFileStorageSpace>& snapshot, const fs::path& path) {
      // fetch_add returns the count before the increment, so just one call sees 0 even if writes
      // overlapped. That also keeps the promise from being set twice, which would throw. The held
      // write is already counted in writes() while it waits.
      if (writes_.fetch_add(1) == 0) {
        held_.set_value();
        released_.wait();
      }
      // A failing write stops before writeSnapshot, so the file on disk keeps its former contents.
      return !failing && KVPFileStorageSpace::writeSnapshot(snapshot, path);
    };
  }
  // The manager's global space, its writes going through this writer.
  pal::Ref<KVPFileStorageSpace> globalSpaceOf(const pal::Ref<KVPPStorageManager>& manager) {
    // Call this before the change whose write is to be held. The cast gives null for a space that
    // is not file-backed, so it relies on the global space being one.
    auto space = std::dynamic_pointer_cast<KVPFileStorageSpace>(manager->getGlobalStorageSpace());
    space->setSnapshotWriter(writer());
    return space;
  }
  // Blocks until the first write has entered the writer. Usable once per object, because a promise
  // hands out its future a single time and throws on a second request.
  void waitUntilHeld() { held_.get_future().wait(); }
  // Call once, since setting the promise again throws. Calling it before the first write is
  // allowed: that write then passes straight through and the object merely counts and fails
  // writes.
  void release() { release_.set_value(); }
  int writes() const { return writes_; }
  // Atomic because the test thread sets it while writes run on another thread.
  std::atomic<bool> failing{false};

 private:
  std::atomic<int> writes_{0};
  std::promise<void> held_;
  std::promise<void> release_;
  // Must stay below release_: members are initialised in the order of declaration, and this one
  // takes its future from that promise.
  std::shared_future<void> released_ = release_.get_future().share();
};

// The values in a space's file as it stands.
pal::Dictionary valuesInFile(const fs::path& path) {
  // The file must exist, as the result of readFile is dereferenced. The list names the classes the
  // archive may contain: the space and the descriptor inside it. An archive that cannot be
  // decoded, a root of another class and a space without storage give an empty dictionary alike.
  auto root = pal::KeyedUnarchiver::unarchivedObjectOfClasses(
      {"KVPFileStorageSpace", "KVPPStorageDescriptor"}, *pal::FileUtils::readFile(path));
  auto space = root ? root->asObject<KVPFileStorageSpace>() : nullptr;
  return space && space->storage() ? *space->storage() : pal::Dictionary();
}

class KVPPStorageManagerTest : public ::testing::Test {
 protected:
  // Each call builds a separate manager on the same folder, so what a later one knows about
  // earlier values comes from the files.
  pal::Ref<KVPPStorageManager> makeManager() {
    return KVPPStorageManager::managerWithBaseFolder(base_.path().string());
  }
  // For file-backed spaces only: a memory space would make the cast null.
  static void waitForSaves(const pal::Ref<KVPPStorageSpace>& space) {
    std::dynamic_pointer_cast<KVPFileStorageSpace>(space)->waitForPendingSaves();
  }
  // GoogleTest constructs a new fixture for each test, so no test sees files left by another.
  testsupport::TempDir base_;
};

TEST_F(KVPPStorageManagerTest, DescriptorsNameSpacesAndFiles) {
  // The number is padded to two digits and the flag is printed as 0 or 1, so ("Scratch", 1) with
  // the flag left out becomes "Scratch_01_0". The result doubles as the file name, which means
  // that a change of format, or of the spelling of a space name, would leave saved files unread.
  EXPECT_EQ(KVPPStorageDescriptor("GlobalStorageSpaceName", 0).description(), "GlobalStorageSpaceName_00_0");
  EXPECT_EQ(KVPPStorageDescriptor("DefulatsValueSpace", 0, true).description(), "DefulatsValueSpace_00_1");
  EXPECT_EQ(KVPPStorageDescriptor("Scratch", 1).description(), "Scratch_01_0");
  auto manager = makeManager();
  // No wait precedes these checks: both files have to be on disk by the time the manager is
  // returned.
  EXPECT_TRUE(fs::is_regular_file(base_ / "GlobalStorageSpaceName_00_0"));
  EXPECT_TRUE(fs::is_regular_file(base_ / "DefulatsValueSpace_00_1"));
  // Compares references, so asking twice for a name must yield the same space object and not two
  // that write to one file.
  EXPECT_EQ(manager->getPersistentStorageSpace("Other"), manager->getPersistentStorageSpace("Other"));
}

TEST_F(KVPPStorageManagerTest, ReadsFallBackToTheDefaultsSpaceOnly) {
  auto manager = makeManager();
  manager->registerDefaults({{"a", 1}, {"b", "default"}});
  auto global = manager->getGlobalStorageSpace();
  global->setPreferenceValue(pal::Value("mine"), "b");
  // "a" is registered as a default only and reads 1, "b" is in both places and the space's own
  // value wins, and "c" is in neither and reads null.
  EXPECT_EQ(global->preferenceValueForKey("a"), pal::Value(1));
  EXPECT_EQ(global->preferenceValueForKey("b"), pal::Value("mine"));
  EXPECT_TRUE(global->preferenceValueForKey("c").isNull());
  // The defaults space never falls back further, and an ignoring space never falls back at all.
  EXPECT_TRUE(manager->getDefaultsStorage()->preferenceValueForKey("b") == pal::Value("default"));
  auto ignoring =
      manager->getStorageSpaceWithDescriptor(KVPPStorageDescriptor::descriptorWithSpaceName("I", 0, true));
  // "a" does have a registered default, so the null shows that the flag stops the lookup and not
  // that there was nothing to find.
  EXPECT_TRUE(ignoring->preferenceValueForKey("a").isNull());
}

// Of the five changes below, three are reported: setting 2, setting 2 again and the removal. The
// null over nothing changes nothing, and "other key" has no observer. The second registration must
// not double the calls, or six would be recorded.
TEST_F(KVPPStorageManagerTest, ObserversGetOldAndNewValuesOncePerChange) {
  auto manager = makeManager();
  auto space = manager->getGlobalStorageSpace();
  auto observer = std::make_shared<RecordingObserver>();
  space->addStorageObserver(observer, KVPPreferencePlaybackMode);
  space->addStorageObserver(observer, KVPPreferencePlaybackMode);  // once only

  space->setPreferenceValue(pal::Value(), KVPPreferencePlaybackMode);  // nil over nothing: nobody is told
  space->setPreferenceValue(pal::Value(2), KVPPreferencePlaybackMode);
  space->setPreferenceValue(pal::Value(2), KVPPreferencePlaybackMode);  // same value: told again
  space->setPreferenceValue(pal::Value(), KVPPreferencePlaybackMode);   // removal: only the old value
  space->setPreferenceValue(pal::Value(true), "other key");

  ASSERT_EQ(observer->calls.size(), 3u);
  EXPECT_EQ(observer->calls[0].change, (pal::Dictionary{{KVPStorageChangeNewKey, 2}}));
  EXPECT_EQ(observer->calls[1].change,
            (pal::Dictionary{{KVPStorageChangeOldKey, 2}, {KVPStorageChangeNewKey, 2}}));
  EXPECT_EQ(observer->calls[2].change, (pal::Dictionary{{KVPStorageChangeOldKey, 2}}));
  EXPECT_TRUE(observer->calls[0].hadManager);

  // One removal has to be enough although the observer was added twice; the count therefore stays
  // at 3 after the next change.
  space->removeStorageObserver(observer, KVPPreferencePlaybackMode);
  space->setPreferenceValue(pal::Value(3), KVPPreferencePlaybackMode);
  EXPECT_EQ(observer->calls.size(), 3u);
}

TEST_F(KVPPStorageManagerTest, ASecondManagerReadsWhatTheFirstSaved) {
  // The mix of booleans, numbers, strings and nested dictionaries makes the archive prove that it
  // restores types as well as contents. False and 0 are included because they must come back as
  // stored values, not as null.
  const pal::Dictionary values = {
      {KVPPreferenceIncognitoState, true},
      {KVPPreferencePlaybackMode, 3},
      {KVPPreferencePlaybackContentGravity, pal::Dictionary{{"gravity", "fill"}}},
      {KVPPreferenceVideoAutoEnhance, false},
      {KVPPreferenceScreenShotPictureSaveMethod, 1},
      {KVPPreferenceScreenShotPicturePath, "/home/user/Pictures/KivoPlayer"},
      {KVPPreferenceMinimizeStopPlay, false},
      {KVPPreferenceFileAssociation, false},
      {KVPPreferenceFileAssociationSupportFiles,
       pal::Dictionary{{"mkv", pal::Dictionary{{"role", "Viewer"}}}}},
      {KVPPreferencePlayerWindowMode, 0},
      {KVPPreferencePlayerDragFileClearList, false},
      {KVPPreferencePlayerRecordEndDuration, true},
      {KVPPreferencePlayerSliderShowPreview, true},
      {KVPPreferencePlayerControlViewOrigin, "{120, 48}"},
  };
  // Two constants with the same text would collapse into one entry, so the count shows that the
  // fourteen keys are distinct.
  ASSERT_EQ(values.size(), 14u);
  for (const auto& [key, value] : values) {
    EXPECT_EQ(key, pal::Value(key).stringValue());  // each constant is its own name
  }
  {
    auto first = makeManager();
    auto space = first->getGlobalStorageSpace();
    for (const auto& [key, value] : values) {
      space->setPreferenceValue(value, key);
    }
    // "k" is used in two spaces with different values, 7.5 here and 1 in the memory space, so
    // values leaking between spaces would show up.
    first->getPersistentStorageSpace("Named")->setPreferenceValue(pal::Value(7.5), "k");
    waitForSaves(space);
    waitForSaves(first->getPersistentStorageSpace("Named"));
    first->getMemoryStorageSpace("Scratch")->setPreferenceValue(pal::Value(1), "k");
    // A memory space has no file to write, so synchronize answers false even though the value was
    // accepted.
    EXPECT_FALSE(first->getMemoryStorageSpace("Scratch")->synchronize());
  }
  // The first manager has gone out of scope by now, so these values can only have come from the
  // files.
  auto second = makeManager();
  for (const auto& [key, value] : values) {
    EXPECT_EQ(second->preferenceValueForKey(key), value) << key;
  }
  EXPECT_EQ(second->preferenceValueForKey("k", "Named"), pal::Value(7.5));
  EXPECT_TRUE(second->getMemoryStorageSpace("Scratch")->preferenceValueForKey("k").isNull());
  EXPECT_FALSE(fs::exists(base_ / "Scratch_01_0"));
}

TEST_F(KVPPStorageManagerTest, SpaceFileHoldsTheDescriptorAndValuesUnderTheirKeys) {
  auto manager = makeManager();
  auto space = manager->getPersistentStorageSpace("Named");
  space->setPreferenceValue(pal::Value("v"), "k");
  waitForSaves(space);
  // Decodes the file without a manager, which ties the test to the archive format itself: the
  // class names listed here and the descriptor stored beside the values.
  auto root = pal::KeyedUnarchiver::unarchivedObjectOfClasses(
      {"KVPFileStorageSpace", "KVPPStorageDescriptor"}, *pal::FileUtils::readFile(base_ / "Named_00_0"));
  ASSERT_TRUE(root);
  auto loaded = root->template asObject<KVPFileStorageSpace>();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->storageDescriptor()->description(), "Named_00_0");
  EXPECT_EQ(loaded->storage(), (pal::Dictionary{{"k", "v"}}));
}

TEST_F(KVPPStorageManagerTest, QuickSuccessiveChangesEndWithTheNewest) {
  auto manager = makeManager();
  auto space = manager->getGlobalStorageSpace();
  // Nothing waits inside the loop, so saves may overlap with changes. What must hold is that an
  // older snapshot never lands after the one that carries 200.
  for (int i = 0; i <= 200; ++i) {
    space->setPreferenceValue(pal::Value(i), "counter");
  }
  waitForSaves(space);
  EXPECT_EQ(makeManager()->preferenceValueForKey("counter"), pal::Value(200));
  // Only the space's file is in the folder: every save replaced it whole.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(base_.path())) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no defined order, so the names are sorted before the comparison. A
  // leftover temporary file would appear as a third name.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"DefulatsValueSpace_00_1", "GlobalStorageSpaceName_00_0"}));
}

TEST_F(KVPPStorageManagerTest, ABurstOfChangesWritesTheNewestValuesOnceTheWriteInFlightEnds) {
  HeldWriter held;
  auto manager = makeManager();
  auto space = held.globalSpaceOf(manager);
  space->setPreferenceValue(pal::Value(0), "counter");
  // The first snapshot, holding 0, must be inside the writer before the burst starts. Otherwise
  // the first write could already include later changes and the count of two would no longer be
  // certain.
  held.waitUntilHeld();
  for (int i = 1; i <= 2000; ++i) {
    space->setPreferenceValue(pal::Value(i), "counter");
    space->setPreferenceValue(pal::Value("/path/" + std::to_string(i)), "path");
  }
  // Has to come before the wait, which could not end while the first write is held.
  held.release();
  space->waitForPendingSaves();
  // The held write of the first change, then one write of the newest snapshot for the 4,000 changes made
  // while it was in flight.
  EXPECT_EQ(held.writes(), 2);
  EXPECT_EQ(valuesInFile(base_ / "GlobalStorageSpaceName_00_0"),
            (pal::Dictionary{{"counter", 2000}, {"path", "/path/2000"}}));
}

TEST_F(KVPPStorageManagerTest, SynchronizeOrQuitRightAfterABurstWritesTheNewestValues) {
  struct Case {
    const char* name;
    // Ends the burst as the program would; answers what synchronize answered (true for the others).
    std::function<bool(pal::Ref<KVPPStorageManager>&, pal::Ref<KVPFileStorageSpace>&)> end;
  };
  const Case cases[] = {
      {"synchronize", [](auto&, auto& space) { return space->synchronize(); }},
      {"quit",
       [](auto& manager, auto&) {
         manager->waitForPendingSaves();
         return true;
       }},
      {"the manager goes",
       [](auto& manager, auto& space) {
         // The space goes first, so that the test no longer keeps it alive when the manager is
         // released. No wait follows in this case: the newest values must be on disk when the
         // reset returns.
         space.reset();
         manager.reset();
         return true;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path folder = base_ / c.name;
    fs::create_directories(folder);
    // A new writer for each case, because the hold works for the first write only.
    HeldWriter held;
    auto manager = KVPPStorageManager::managerWithBaseFolder(folder.string());
    auto space = held.globalSpaceOf(manager);
    space->setPreferenceValue(pal::Value(0), "counter");
    held.waitUntilHeld();
    for (int i = 1; i <= 500; ++i) {
      space->setPreferenceValue(pal::Value(i), "counter");
    }
    // The write of the first change is still in flight when the burst ends.
    auto ended = std::async(std::launch::async, [&] { return c.end(manager, space); });
    held.release();
    // Besides giving the answer, get() waits for the other thread, which uses manager and space by
    // reference, before this thread touches them again.
    EXPECT_TRUE(ended.get());
    EXPECT_EQ(valuesInFile(folder / "GlobalStorageSpaceName_00_0"), (pal::Dictionary{{"counter", 500}}));
    // The held write and one for the burst make two; a third is allowed because the ending may
    // write once more. Anything near 500 would mean that changes are not being merged.
    EXPECT_LE(held.writes(), 3);
    // The last case has reset the manager. The others wait here so that no write is still using
    // the held writer when the loop body ends.
    if (manager) {
      manager->waitForPendingSaves();
    }
  }
}

TEST_F(KVPPStorageManagerTest, SynchronizeAnswersTheOutcomeOfTheWriteThatCarriesItsValues) {
  HeldWriter held;
  auto manager = makeManager();
  auto space = held.globalSpaceOf(manager);
  // Released in advance: this test needs the failing switch and not the hold.
  held.release();
  held.failing = true;
  space->setPreferenceValue(pal::Value(1), "k");
  EXPECT_FALSE(space->synchronize());
  // The file is still the empty one from the manager's start, as the failed write did not touch
  // it.
  EXPECT_EQ(valuesInFile(base_ / "GlobalStorageSpaceName_00_0"), pal::Dictionary());
  space->setSnapshotWriter(nullptr);  // the file write again
  // No change was made since the failure, so the value 1 must still count as unsaved and be
  // written by this call.
  EXPECT_TRUE(space->synchronize());
  EXPECT_EQ(valuesInFile(base_ / "GlobalStorageSpaceName_00_0"), (pal::Dictionary{{"k", 1}}));
}

// The files in the base folder whose names begin with the prefix.
std::vector<fs::path> filesStartingWith(const fs::path& folder, const std::string& prefix) {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder)) {
    // Returns matches in no fixed order. The caller's prefix has to include ".corrupt-", or the
    // space's current file would match as well.
    if (entry.path().filename().string().starts_with(prefix)) {
      found.push_back(entry.path());
    }
  }
  return found;
}

TEST_F(KVPPStorageManagerTest, CorruptFileIsKeptAsideAndDefaultsAreUsed) {
  {
    auto first = makeManager();
    first->registerDefaults({{"volume", 50}});
    waitForSaves(first->getDefaultsStorage());
  }
  // Only the global file is damaged. The defaults file keeps its 50, which is where "volume" is
  // found below once the global space starts empty.
  testsupport::writeFile(base_ / "GlobalStorageSpaceName_00_0", "not an archive at all");
  // Has to exist before the manager, since the unreadable file is met, and the message logged,
  // while the manager is being made.
  networktest::LogCapture capture;
  auto manager = makeManager();
  EXPECT_EQ(manager->preferenceValueForKey("volume"), pal::Value(50));
  const auto aside = filesStartingWith(base_.path(), "GlobalStorageSpaceName_00_0.corrupt-");
  ASSERT_EQ(aside.size(), 1u);
  // "<name>.corrupt-<milliseconds since 1970>", as the playlist archive keeps its damaged file.
  const std::string stamp =
      aside[0].filename().string().substr(std::string("GlobalStorageSpaceName_00_0.corrupt-").size());
  EXPECT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << stamp;
  // A count in seconds has ten digits and would fall far below this bound, so the check tells
  // milliseconds from seconds.
  EXPECT_GT(std::stoll(stamp), 1'600'000'000'000LL) << stamp;
  EXPECT_EQ(testsupport::readFile(aside[0]), "not an archive at all");
  EXPECT_THAT(capture.text(), ::testing::HasSubstr("The unreadable space file " +
                                                   (base_ / "GlobalStorageSpaceName_00_0").string() +
                                                   " is kept as " + aside[0].string()));
  // The start-up already wrote a fresh, readable file in its place.
  EXPECT_TRUE(makeManager()->getGlobalStorageSpace()->synchronize());
}

TEST_F(KVPPStorageManagerTest, AMissingFileKeepsNothing) {
  auto manager = makeManager();
  waitForSaves(manager->getGlobalStorageSpace());
  fs::remove(base_ / "GlobalStorageSpaceName_00_0");
  auto again = makeManager();
  EXPECT_EQ(again->preferenceValueForKey("volume"), pal::Value());
  // A file that is absent is an ordinary first start, not damage, so nothing is set aside for
  // either space.
  EXPECT_TRUE(filesStartingWith(base_.path(), "GlobalStorageSpaceName_00_0.corrupt-").empty());
  EXPECT_TRUE(filesStartingWith(base_.path(), "DefulatsValueSpace_00_1.corrupt-").empty());
}

TEST_F(KVPPStorageManagerTest, NamesThatLeaveTheFolderGetNoFile) {
  auto manager = makeManager();
  // With the suffix added, "../escape" would point at "escape_00_0" beside the base folder and
  // "a/b" into a subfolder "a". Such spaces still hold values in memory, but synchronize answers
  // false for them.
  for (const std::string name : {"../escape", "a/b", ".."}) {
    auto space = manager->getPersistentStorageSpace(name);
    space->setPreferenceValue(pal::Value(1), "k");
    EXPECT_EQ(space->preferenceValueForKey("k"), pal::Value(1)) << name;
    EXPECT_FALSE(space->synchronize()) << name;
    manager->deleteStorageSpace(name);
  }
  EXPECT_FALSE(fs::exists(base_.path().parent_path() / "escape_00_0"));
  EXPECT_FALSE(fs::exists(base_ / "a"));
}

TEST_F(KVPPStorageManagerTest, DeletePostsTheNameAndPurgeKeepsTheGlobalSpace) {
  auto manager = makeManager();
  auto named = manager->getPersistentStorageSpace("Gone");
  named->setPreferenceValue(pal::Value(1), "k");
  waitForSaves(named);
  std::vector<std::string> posted;
  auto token = pal::NotificationCenter::defaultCenter().addObserver(
      StorageSpaceDeleteNotification, nullptr, [&](const pal::Notification& n) {
        posted.push_back(pal::Value(n.userInfo)[StorageSpaceDeleteSpaceNameKey].stringValue());
      });
  manager->deleteStorageSpace("Gone");
  manager->deleteStorageSpace("Gone");  // no file any more: nothing posted
  // Read straight after the calls, so the notification has to arrive before deleteStorageSpace
  // returns. One entry for two calls shows that the second found nothing to delete.
  EXPECT_EQ(posted, std::vector<std::string>{"Gone"});
  EXPECT_FALSE(fs::exists(base_ / "Gone_00_0"));

  auto global = manager->getGlobalStorageSpace();
  auto kept = manager->getPersistentStorageSpace("Kept");
  auto dropped = manager->getPersistentStorageSpace("Dropped");
  // The global space is not in the list and must survive all the same.
  manager->purgeExceptStorageSpace({"Kept"});
  EXPECT_EQ(manager->getGlobalStorageSpace(), global);
  EXPECT_EQ(manager->getPersistentStorageSpace("Kept"), kept);
  // The old reference is still held here, so its address cannot be reused and a different pointer
  // really means a new space.
  EXPECT_NE(manager->getPersistentStorageSpace("Dropped"), dropped);
}

TEST_F(KVPPStorageManagerTest, ReadsFromAnotherThreadWhileTheWriterWrites) {
  auto manager = makeManager();
  auto space = manager->getGlobalStorageSpace();
  std::atomic<bool> stop{false};
  std::thread reader([&] {
    while (!stop) {
      auto value = space->preferenceValueForKey("path");
      // Null is valid until the first change lands; after that the reader must see a whole string.
      // A failed ASSERT leaves only this lambda, and the writing loop goes on.
      ASSERT_TRUE(value.isNull() || value.isString());
    }
  });
  for (int i = 0; i < 2000; ++i) {
    space->setPreferenceValue(pal::Value("/some/longer/path/" + std::to_string(i)), "path");
  }
  stop = true;
  // The thread uses space and stop by reference, and destroying a thread that was not joined ends
  // the process, so it is stopped and joined before anything goes out of scope.
  reader.join();
  waitForSaves(space);
}

TEST(KVPPStorageManagerSharedTest, FirstStartMakesAUUIDFolderAndRemembersIt) {
  // Works on the process-wide manager and the real defaults and configuration folder instead of a
  // temporary one, so what it creates outlasts the test.
  auto manager = KVPPStorageManager::shared();
  ASSERT_TRUE(manager->baseFolderPath());
  const fs::path base = *manager->baseFolderPath();
  auto stored = pal::UserDefaults::standardUserDefaults().stringForKey(kStorageBaseFolderNameDefaultsKey);
  ASSERT_TRUE(stored);
  EXPECT_TRUE(pal::UUID::isValidString(*stored));
  // Equal to its own upper-case form, so the name is stored in capitals.
  EXPECT_EQ(*stored, pal::toUpper(*stored));
  EXPECT_EQ(base, fs::path(pal::StandardFolders::programConfigDirectory()) / *stored);
  EXPECT_TRUE(fs::is_regular_file(base / "GlobalStorageSpaceName_00_0"));
  EXPECT_TRUE(fs::is_regular_file(base / "DefulatsValueSpace_00_1"));
  EXPECT_EQ(KVPPStorageManager::installationBaseFolder(), base.string());  // a later start: same folder
}

TEST(KVPPStorageManagerSharedTest, AStoredNameThatIsNotAUUIDIsReplaced) {
  // Joined to the configuration folder unchecked, this would lead two levels above it. The stored
  // text must therefore be a valid UUID before it is used as a folder name.
  pal::UserDefaults::standardUserDefaults().setString("../../outside", kStorageBaseFolderNameDefaultsKey);
  auto base = KVPPStorageManager::installationBaseFolder();
  ASSERT_TRUE(base);
  // The parent has to be the configuration folder itself, which shows that the replacement sits
  // directly inside it.
  EXPECT_EQ(fs::path(*base).parent_path(), fs::path(pal::StandardFolders::programConfigDirectory()));
  EXPECT_TRUE(pal::UUID::isValidString(fs::path(*base).filename().string()));
}

}  // namespace
