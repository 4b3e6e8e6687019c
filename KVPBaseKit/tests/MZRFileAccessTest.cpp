#include "KVPBaseKit/FileAccess/MZRFileAccess.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "pal/system/tests/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kIdentifier = "com.example.player";

// A fresh home with its XDG folders and a main bundle with the given identifier (none when empty).
class FileAccessTest : public ::testing::Test {
 protected:
  void SetUp() override { useBundleIdentifier(kIdentifier); }
  void TearDown() override { MZRFileAccess::resetCaches(); }

  void useBundleIdentifier(const std::string& identifier) {
    const std::string entry =
        "<key>CFBundleExecutable</key><string>ExamplePlayer</string>" +
        (identifier.empty() ? "" : "<key>CFBundleIdentifier</key><string>" + identifier + "</string>");
    testsupport::writeFile(bundle_ / "resources/Info.plist",
                           "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" +
                               entry + "</dict></plist>\n");
    env_.set("PLAYER_BUNDLE_ROOT", bundle_.path().string());
    env_.set("HOME", home());
    useDataHome(data());
    env_.set("XDG_CONFIG_HOME", (root_.path() / "config").string());
    env_.set("XDG_CACHE_HOME", (root_.path() / "cache").string());
    MZRFileAccess::resetCaches();
  }
  void useDataHome(const std::string& path) { env_.set("XDG_DATA_HOME", path); }

  std::string home() const { return (root_.path() / "home").string(); }
  std::string data() const { return (root_.path() / "data").string(); }
  std::string root() const { return root_.path().string(); }

  testsupport::TempDir root_{"fileaccess"};
  testsupport::TempDir bundle_{"fileaccess-bundle"};
  testsupport::ScopedEnvironment env_;
};

TEST_F(FileAccessTest, TheDocumentFolderIsTheProgramsDataFolderInEitherLayout) {
  struct Case {
    const char* name;
    std::string dataHome;  // relative to the test's root
    bool forceSandbox;
    std::string expected;  // relative to the test's root
  };
  const std::string container = "box/Containers/com.example.player/Data/Library/Application Support";
  const Case cases[] = {
      {"Plain", "data", false, "data/exampleplayer"},
      {"ForcedContainer", "data", true, "data/exampleplayer"},
      {"DataHomeNamedAfterTheIdentifier", "data/com.example.player", false,
       "data/com.example.player/exampleplayer"},
      {"DataHomeInAContainer", container, true, container + "/exampleplayer"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MZRFileAccess::resetCaches();
    useDataHome(root() + "/" + c.dataHome);
    MZRFileAccess::setForceSandboxPath(c.forceSandbox);
    const auto path = MZRFileAccess::documentPath();
    ASSERT_TRUE(path);
    EXPECT_EQ(*path, root() + "/" + c.expected);
    EXPECT_TRUE(fs::is_directory(*path));
    EXPECT_EQ(MZRFileAccess::documentPath(), path);  // cached
  }
  // No folder of another platform's layout was made.
  EXPECT_FALSE(fs::exists(data() + "/Containers"));
  EXPECT_FALSE(fs::exists(data() + "/com.example.player/Containers"));
}

TEST_F(FileAccessTest, MissingBundleIdentifierWarnsAndUsesTheFallback) {
  useBundleIdentifier("");
  ::testing::internal::CaptureStderr();
  const std::string identifier = MZRFileAccess::folderBundleIdentifier();
  const std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(console.find("Warning: main bundle identifier is nil!"), std::string::npos);
  EXPECT_EQ(identifier, "com.wexmoor.wexVideoDefaultBundle");
  EXPECT_EQ(MZRFileAccess::documentPath(), data() + "/exampleplayer");
  // The fallback never makes a path count as the application's container.
  EXPECT_FALSE(MZRFileAccess::enabledSandboxForPath("/x/Containers/com.wexmoor.wexVideoDefaultBundle/Data"));
}

TEST_F(FileAccessTest, TheSwitchIsKeptAndChangesNoFolder) {
  const auto first = MZRFileAccess::documentPath();
  const auto cache = MZRFileAccess::documentCachePath();
  ASSERT_TRUE(first);
  EXPECT_EQ(cache, root() + "/cache/exampleplayer/documentCache");
  EXPECT_FALSE(MZRFileAccess::forceSandboxPath());

  MZRFileAccess::setForceSandboxPath(true);
  EXPECT_TRUE(MZRFileAccess::forceSandboxPath());
  EXPECT_EQ(MZRFileAccess::documentPath(), first);
  EXPECT_EQ(MZRFileAccess::documentCachePath(), cache);
}

TEST_F(FileAccessTest, OtherFolders) {
  EXPECT_EQ(MZRFileAccess::homePath(), home());
  EXPECT_EQ(MZRFileAccess::cachePath(), std::nullopt);
  EXPECT_EQ(MZRFileAccess::applicationPath(), bundle_.path().string());
  EXPECT_EQ(MZRFileAccess::videoPath(), home() + "/Videos/KivoLive");
  EXPECT_TRUE(fs::is_directory(home() + "/Videos/KivoLive"));
  const std::string documents = data() + "/exampleplayer/documents";
  EXPECT_EQ(MZRFileAccess::dataDocumentPath(), documents);
  EXPECT_TRUE(fs::is_directory(documents));
  MZRFileAccess::setForceSandboxPath(true);
  EXPECT_EQ(MZRFileAccess::dataDocumentPath(), documents);
}

TEST_F(FileAccessTest, VideosFolderFromUserDirs) {
  testsupport::writeFile(root_.path() / "config/user-dirs.dirs", "XDG_VIDEOS_DIR=\"$HOME/Filme\"\n");
  EXPECT_EQ(MZRFileAccess::videoPath(), home() + "/Filme/KivoLive");
}

TEST_F(FileAccessTest, NamedFoldersBelowTheDocumentFolder) {
  const std::string documents = data() + "/exampleplayer";
  const std::string cache = root() + "/cache/exampleplayer/documentCache";
  struct Case {
    std::optional<std::string> name;
    std::optional<std::string> user;      // userDocumentPath
    std::optional<std::string> business;  // businessDocumentCachePath
  };
  const Case cases[] = {
      {"alice", documents + "/alice", cache + "/alice"},
      {"", std::nullopt, cache},
      {std::nullopt, std::nullopt, std::nullopt},
      {"..", std::nullopt, std::nullopt},
      {".", std::nullopt, std::nullopt},
      {"../escape", std::nullopt, std::nullopt},
      {"a/b", std::nullopt, std::nullopt},
      {"/etc", std::nullopt, std::nullopt},
      {"a..b", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name.value_or("<none>"));
    std::optional<std::string_view> user;
    if (c.name) {
      user = *c.name;
    }
    EXPECT_EQ(MZRFileAccess::userDocumentPath(user), c.user);
    if (c.name) {
      EXPECT_EQ(MZRFileAccess::businessDocumentCachePath(*c.name), c.business);
    }
    for (const auto& made : {c.user, c.business}) {
      if (made) {
        EXPECT_TRUE(fs::is_directory(*made));
      }
    }
  }
  // Nothing was made outside the application's folders.
  EXPECT_FALSE(fs::exists(data() + "/escape"));
  EXPECT_FALSE(fs::exists(documents + "/escape"));
  EXPECT_FALSE(fs::exists(documents + "/a"));
}

void expectFileAccessError(const pal::Ref<pal::Error>& error, const char* message) {
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), kMZRFileAccessErrorDomain);
  EXPECT_EQ(error->code(), 1);
  EXPECT_EQ(error->userInfo().at("errorMessage"), pal::Value(message));
}

TEST_F(FileAccessTest, CreateFolderIfNeeded) {
  const fs::path base = root_.path() / "create";
  testsupport::writeFile(base / "folder/keep.txt", "kept");
  testsupport::writeFile(base / "file", "user data");
  struct Case {
    const char* name;
    std::string path;
    bool ok;
    std::optional<std::string> fileAccessMessage;  // else a POSIX error when it fails
  };
  const Case cases[] = {
      {"Empty", "", false, "path can not be nil."},
      {"ExistingFolder", (base / "folder").string(), true, std::nullopt},
      {"MissingWithParents", (base / "new/a/b").string(), true, std::nullopt},
      {"PlainFileStays", (base / "file").string(), false, "path is not a folder."},
      {"BelowAPlainFile", (base / "file/child").string(), false, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pal::Ref<pal::Error> error;
    EXPECT_EQ(MZRFileAccess::createFolderIfNeededAtPath(c.path, &error), c.ok);
    if (c.ok) {
      EXPECT_FALSE(error);
      EXPECT_TRUE(fs::is_directory(c.path));
    } else if (c.fileAccessMessage) {
      expectFileAccessError(error, c.fileAccessMessage->c_str());
    } else {
      ASSERT_TRUE(error);
      EXPECT_EQ(error->domain(), pal::kPOSIXErrorDomain);
    }
    EXPECT_EQ(MZRFileAccess::createFolderIfNeededAtPath(c.path, nullptr), c.ok);  // without an out pointer
  }
  EXPECT_EQ(testsupport::readFile(base / "folder/keep.txt"), "kept");
  EXPECT_EQ(testsupport::readFile(base / "file"), "user data");
}

TEST_F(FileAccessTest, CreateFolderInAReadOnlyFolderFails) {
  if (geteuid() == 0) {
    GTEST_SKIP() << "permissions do not bind the superuser";
  }
  const fs::path locked = root_.path() / "locked";
  fs::create_directories(locked);
  fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
  pal::Ref<pal::Error> error;
  EXPECT_FALSE(MZRFileAccess::createFolderIfNeededAtPath((locked / "x").string(), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), pal::kPOSIXErrorDomain);
  EXPECT_EQ(error->code(), EACCES);
  fs::permissions(locked, fs::perms::owner_all);
}

TEST_F(FileAccessTest, RebuildFolder) {
  const fs::path base = root_.path() / "rebuild";
  testsupport::writeFile(base / "full/a.txt", "a");
  testsupport::writeFile(base / "full/sub/b.txt", "b");
  testsupport::writeFile(base / "file", "user data");
  struct Case {
    const char* name;
    std::string path;
    bool ok;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"Empty", "", false, "path can not be nil."},
      {"Missing", (base / "missing/deep").string(), true, std::nullopt},
      {"FolderWithFiles", (base / "full").string(), true, std::nullopt},
      {"PlainFileStays", (base / "file").string(), false, "path is not a folder."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pal::Ref<pal::Error> error;
    EXPECT_EQ(MZRFileAccess::rebuildFolderAtPath(c.path, &error), c.ok);
    if (c.ok) {
      EXPECT_TRUE(fs::is_directory(c.path));
      EXPECT_TRUE(fs::is_empty(c.path));
    } else {
      expectFileAccessError(error, c.message->c_str());
    }
  }
  EXPECT_EQ(testsupport::readFile(base / "file"), "user data");
}

TEST_F(FileAccessTest, SandboxTestComparesWholeComponents) {
  struct Case {
    std::string path;
    bool expected;
  };
  const Case cases[] = {
      {"/home/u/Containers/com.example.player/Data/Library", true},
      {"/home/u/Containers/x/y/com.example.player", true},
      {"/home/u/Containers/com.other/Data", false},
      {"/home/u/com.example.player/Containers/Data", false},
      {"/home/u/Containers/com.example.player.beta/Data", false},
      {"/home/u/MyContainers/com.example.player", false},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MZRFileAccess::enabledSandboxForPath(c.path), c.expected) << c.path;
  }
}

TEST_F(FileAccessTest, DocumentFolderThatCannotBeMadeGivesNothingAndIsTriedAgain) {
  // A user's file stands where the application-support root should be.
  testsupport::writeFile(root_.path() / "blocked", "user data");
  useDataHome(root() + "/blocked");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(MZRFileAccess::documentPath(), std::nullopt);
  EXPECT_EQ(MZRFileAccess::userDocumentPath("alice"), std::nullopt);
  const std::string console = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(console.find("Create document path failure."), std::string::npos);
  EXPECT_EQ(testsupport::readFile(root_.path() / "blocked"), "user data");

  useDataHome(data());
  EXPECT_EQ(MZRFileAccess::documentPath(), data() + "/exampleplayer");
}

}  // namespace
