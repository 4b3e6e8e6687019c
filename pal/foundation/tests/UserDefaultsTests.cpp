/*
 * Exercises a preferences store kept in one property list file: setters change values in memory,
 * synchronize writes them out, and constructing a store on a path loads what is there. Persistence
 * is checked through a second store on the same path or by parsing the file, because the first
 * store would answer from memory even if nothing had reached the disk. The tests work in temporary
 * folders of their own, so no saved file carries over from one to another.
 */
#include "pal/foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "pal/foundation/Exception.h"
#include "pal/foundation/PropertyList.h"
#include "tests/support/TempDir.h"

namespace pal {
namespace {

TEST(UserDefaultsTest, ValuesArePersistedAndReloadedWithTheirKinds) {
  testsupport::TempDir dir;
  // The inner folder is not made here, so the save has to create it.
  auto file = dir / "com.example.player" / "com.example.player.plist";
  {
    UserDefaults defaults(file);
    defaults.setString("8C1F2D3E-0000-4000-8000-000000000001", "kStorageBaseFolderNameDefaultsKey");
    defaults.setBool(true, "activeUpgrade");
    defaults.setInteger(42, "count");
    // A whole number on purpose: written without its fraction, 1.0 would come back as an integer
    // and fail the isDouble check below.
    defaults.setDouble(1.0, "ratio");
    defaults.setObject(Value(Array{"a", Dictionary{{"b", Bytes{1, 2}}}}), "list");
    Ref<Error> error;
    ASSERT_TRUE(defaults.synchronize(&error)) << error->description();
  }
  UserDefaults reloaded(file);
  EXPECT_FALSE(reloaded.loadError());
  EXPECT_EQ(reloaded.stringForKey("kStorageBaseFolderNameDefaultsKey"),
            "8C1F2D3E-0000-4000-8000-000000000001");
  // The kind is checked apart from the value, so a boolean that came back as the number 1 would be
  // noticed.
  EXPECT_TRUE(reloaded.objectForKey("activeUpgrade").isBool());
  EXPECT_TRUE(reloaded.boolForKey("activeUpgrade"));
  EXPECT_TRUE(reloaded.objectForKey("count").isInteger());
  EXPECT_EQ(reloaded.integerForKey("count"), 42);
  EXPECT_TRUE(reloaded.objectForKey("ratio").isDouble());
  EXPECT_EQ(reloaded.arrayForKey("list"), (Array{"a", Dictionary{{"b", Bytes{1, 2}}}}));
  // A getter of another kind gives nothing instead of converting: the stored 42 does not become
  // the text "42". An absent key gives nothing as well.
  EXPECT_FALSE(reloaded.stringForKey("count"));
  EXPECT_FALSE(reloaded.dataForKey("absent"));
}

TEST(UserDefaultsTest, RegisteredDefaultsAreFallbacksThatAreNeverWritten) {
  testsupport::TempDir dir;
  auto file = dir / "prefs.plist";
  UserDefaults defaults(file);
  defaults.registerDefaults({{"volume", 50}, {"muted", false}});
  EXPECT_EQ(defaults.integerForKey("volume"), 50);
  defaults.setInteger(80, "volume");
  EXPECT_EQ(defaults.integerForKey("volume"), 80);
  // Removal takes away only the set value, so the registered one shows through again: 50, then 80,
  // then 50.
  defaults.removeObjectForKey("volume");
  EXPECT_EQ(defaults.integerForKey("volume"), 50);
  defaults.setBool(true, "muted");
  // The merged view has both layers: volume comes from the registered defaults, while the set
  // value of muted hides the registered false.
  EXPECT_EQ(defaults.dictionaryRepresentation(), (Dictionary{{"volume", 50}, {"muted", true}}));
  ASSERT_TRUE(defaults.synchronize());
  // The file is parsed directly to see the set layer alone. Volume is absent because its set value
  // was removed and its registered 50 is not saved.
  EXPECT_EQ(*PropertyList::readFile(file), Value(Dictionary{{"muted", true}}));
}

TEST(UserDefaultsTest, RemovalAndNullArePersisted) {
  testsupport::TempDir dir;
  auto file = dir / "prefs.plist";
  UserDefaults defaults(file);
  defaults.setInteger(1, "a");
  defaults.setInteger(2, "b");
  // Both keys must be on disk first, so that the second save has to take them out of an existing
  // file.
  ASSERT_TRUE(defaults.synchronize());
  defaults.removeObjectForKey("a");
  // A null value at the top level acts as a removal, unlike a null inside an array, which is
  // refused.
  defaults.setObject(Value(), "b");
  ASSERT_TRUE(defaults.synchronize());
  EXPECT_TRUE(UserDefaults(file).dictionaryRepresentation().empty());
}

TEST(UserDefaultsTest, ValuesWithoutAPropertyListFormAreRefused) {
  testsupport::TempDir dir;
  UserDefaults defaults(dir / "prefs.plist");
  EXPECT_THROW(defaults.setObject(Value(std::make_shared<Object>()), "object"), InvalidArgumentException);
  EXPECT_THROW(defaults.setObject(Value(Array{Value()}), "null inside"), InvalidArgumentException);
  // The refused call leaves no trace under its key.
  EXPECT_TRUE(defaults.objectForKey("object").isNull());
}

TEST(UserDefaultsTest, ACorruptFileIsReportedAndReplacedOnTheNextSave) {
  // Ends inside an open string element, so a case can append the damaged text and then close the
  // document.
  const std::string head = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>name</key><string>";
  // The NUL is appended as a single character because a string literal would be cut at it. The
  // last case is well-formed and fails only because its root is an array.
  const std::vector<std::pair<std::string, std::string>> damaged = {
      {"cut short", "<?xml version=\"1.0\"?><plist><dict><key>"},
      {"NUL in a string", head + "a" + '\0' + "b</string></dict></plist>"},
      {"NUL as a reference", head + "a&#0;b</string></dict></plist>"},
      {"not a dictionary", "<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>"},
  };
  for (const auto& [name, contents] : damaged) {
    testsupport::TempDir dir;
    auto file = testsupport::writeFile(dir / "prefs.plist", contents);
    // Loading happens in the constructor, so the capture has to start before it to catch the log
    // line.
    testing::internal::CaptureStderr();
    UserDefaults defaults(file);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(defaults.loadError()) << name;
    Dictionary info = defaults.loadError()->userInfo();
    EXPECT_EQ(info[kErrorFilePathKey].stringValue(), file.string()) << name;
    EXPECT_TRUE(defaults.dictionaryRepresentation().empty()) << name;
    // A failed load leaves a usable, empty store in which fallbacks still work.
    defaults.registerDefaults({{"volume", 50}});
    EXPECT_EQ(defaults.integerForKey("volume"), 50) << name;

    // The damaged bytes are kept beside the file, and the log line says where.
    const auto kept = defaults.keptDamagedFile();
    ASSERT_TRUE(kept) << name;
    EXPECT_EQ(kept->parent_path(), dir.path()) << name;
    EXPECT_TRUE(kept->filename().string().starts_with("prefs.plist.corrupt-")) << *kept;
    EXPECT_EQ(testsupport::readFile(*kept), contents) << name;
    EXPECT_EQ(info[kUserDefaultsKeptDamagedFileKey].stringValue(), kept->string()) << name;
    EXPECT_NE(log.find("User defaults " + file.string()), std::string::npos) << log;
    EXPECT_NE(log.find("kept as " + kept->string()), std::string::npos) << log;

    defaults.setInteger(3, "fresh");
    ASSERT_TRUE(defaults.synchronize()) << name;
    EXPECT_EQ(UserDefaults(file).integerForKey("fresh"), 3) << name;
    EXPECT_EQ(testsupport::readFile(*kept), contents) << "the save leaves the kept file alone: " << name;
  }
}

TEST(UserDefaultsTest, AMissingOrReadableFileKeepsNothing) {
  testsupport::TempDir dir;
  const auto file = dir / "prefs.plist";
  {
    // A file that does not exist yet is an ordinary first start, not a load error.
    UserDefaults missing(file);
    EXPECT_FALSE(missing.loadError());
    EXPECT_FALSE(missing.keptDamagedFile());
    missing.setInteger(1, "k");
    ASSERT_TRUE(missing.synchronize());
  }
  UserDefaults readable(file);
  EXPECT_FALSE(readable.loadError());
  EXPECT_FALSE(readable.keptDamagedFile());
  // One entry means the folder holds just the preferences file, with no damaged copy and no
  // leftover from saving.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()),
      1);
}

TEST(UserDefaultsTest, AFailedSaveKeepsTheValuesAndReportsTheError) {
  testsupport::TempDir dir;
  // A regular file in the place of the parent folder makes the save fail whatever the permissions
  // are.
  testsupport::writeFile(dir / "blocked", "a file where the folder should be");
  UserDefaults defaults(dir / "blocked" / "prefs.plist");
  defaults.setInteger(7, "kept");
  Ref<Error> error;
  EXPECT_FALSE(defaults.synchronize(&error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), kPOSIXErrorDomain);
  EXPECT_EQ(defaults.integerForKey("kept"), 7);
}

TEST(UserDefaultsTest, WritersOnSeveralThreadsAllLand) {
  testsupport::TempDir dir;
  auto file = dir / "prefs.plist";
  UserDefaults defaults(file);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&defaults, t] {
      for (int i = 0; i < 50; ++i) {
        // The thread and the index make each key distinct, so 4 threads of 50 writes must leave
        // 200 entries.
        defaults.setInteger(i, "key " + std::to_string(t) + "/" + std::to_string(i));
        // Saves at 0, 10, 20, 30 and 40, five per thread, so that writing the file overlaps with
        // setters on other threads.
        if (i % 10 == 0) {
          defaults.synchronize();
        }
      }
    });
  }
  for (auto& thread : threads) {
    thread.join();
  }
  // Runs after the joins, so it covers values set since the last save inside the threads.
  ASSERT_TRUE(defaults.synchronize());
  Dictionary stored = UserDefaults(file).dictionaryRepresentation();
  EXPECT_EQ(stored.size(), 200u);
  EXPECT_EQ(stored["key 3/49"], Value(49));
}

TEST(UserDefaultsTest, TheStandardFileIsInTheProgramsConfigFolderNamedAfterTheBundleIdentifier) {
  testsupport::TempDir bundle;
  testsupport::writeFile(bundle / "resources" / "Info.plist",
                         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                         "<string>com.example.player</string><key>CFBundleExecutable</key>"
                         "<string>ExamplePlayer</string></dict></plist>");
  // Must be set before the path is asked for, as the names come from this bundle's Info.plist.
  setenv("PLAYER_BUNDLE_ROOT", bundle.path().c_str(), 1);
  // The environment of the test run has to define this variable, since a path cannot be built from
  // null.
  std::filesystem::path config = std::getenv("XDG_CONFIG_HOME");
  // The folder is the executable's name in lower case, ExamplePlayer becoming exampleplayer, while
  // the file takes the identifier unchanged.
  EXPECT_EQ(UserDefaults::standardFilePath(), config / "exampleplayer" / "com.example.player.plist");
  unsetenv("PLAYER_BUNDLE_ROOT");
}

}  // namespace
}  // namespace pal
