/*
 * Runs the file helpers on real files in a temporary folder for each test and checks both what
 * they return and what is left on disk. Much of it concerns the atomic write, which fills a
 * temporary file beside the target, flushes it, renames it over the target and then flushes the
 * folder. To watch those steps, the program replaces fsync with a counting version, and some tests
 * pass their own rename function that fails or ends the process. The remaining tests cover
 * reading, folders, removal, setting damaged files aside and the error reported for each failure.
 */
#include "pal/foundation/FileUtils.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pal/foundation/UnflushedWrites.h"
#include "tests/support/TempDir.h"

// This test program's fsync counts the calls of each thread and forwards them to the C library's.
namespace {
// One counter per thread, so a write on another thread cannot disturb the count and no lock is
// needed.
thread_local int tFsyncs = 0;
}  // namespace

// A definition in the program itself is found before the C library's, so calls from the code under
// test arrive here. RTLD_NEXT looks up the next fsync after this one; a plain lookup by name could
// find this function again and recurse without end.
extern "C" int fsync(int fd) {
  static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
  ++tFsyncs;
  return real(fd);
}

namespace pal {
namespace {

// The length comes from the view, so zero bytes inside the text are kept.
Bytes bytesOf(std::string_view text) {
  return Bytes(text.begin(), text.end());
}

// Folder iteration has no fixed order, so the names are sorted to make them comparable. Hidden
// names are included, which is how a leftover temporary file would show up.
std::vector<std::string> namesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(FileUtilsTest, AtomicWriteCreatesAndReplacesWithoutLeavingTemporaries) {
  testsupport::TempDir dir;
  auto path = dir / "index.plist";
  Ref<Error> error;
  ASSERT_TRUE(FileUtils::writeFileAtomically(path, bytesOf("first"), &error));
  ASSERT_TRUE(FileUtils::writeFileAtomically(path, bytesOf("second, longer"), &error));
  EXPECT_EQ(testsupport::readFile(path), "second, longer");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"index.plist"});
}

TEST(FileUtilsTest, UnflushedWritesLeaveOutTheFlushesOfTheirOwnThreadOnly) {
  testsupport::TempDir dir;
  auto path = dir / "index.plist";
  // The flushes a write makes on the calling thread.
  auto flushesOf = [](const std::filesystem::path& target, std::string_view text) {
    const int before = tFsyncs;
    // EXPECT rather than ASSERT, because a fatal assertion returns without a value and this lambda
    // has to return the count.
    EXPECT_TRUE(FileUtils::writeFileAtomically(target, bytesOf(text)));
    return tFsyncs - before;
  };
  EXPECT_EQ(flushesOf(path, "flushed"), 2);  // the file before the rename, the folder after it
  {
    UnflushedWrites outer;
    {
      UnflushedWrites inner;
      EXPECT_EQ(flushesOf(path, "unflushed, inner"), 0);
    }
    // The inner guard has ended but the outer one still holds, so flushes must stay off; a plain
    // on/off flag cleared by the inner guard would fail here.
    EXPECT_EQ(flushesOf(path, "unflushed"), 0);
    EXPECT_EQ(testsupport::readFile(path), "unflushed");
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"index.plist"});
    int otherThread = -1;
    // The new thread has its own counter and no guard of its own, so it flushes twice as usual.
    // The -1 would remain if the lambda never ran, and join makes the result readable here.
    std::thread([&] { otherThread = flushesOf(dir / "other.plist", "flushed"); }).join();
    EXPECT_EQ(otherThread, 2);
  }
  EXPECT_EQ(flushesOf(path, "flushed again"), 2);
}

TEST(FileUtilsTest, AFailedRenameLeavesTheOldFileWholeAndNoTemporary) {
  testsupport::TempDir dir;
  auto path = testsupport::writeFile(dir / "index.plist", "old contents");
  bool renameReached = false;
  // Takes the place of the rename and fails the way the system call does, with -1 and errno set.
  // By then the temporary file must already hold the complete new contents.
  auto failingRename = [&](const std::filesystem::path& from, const std::filesystem::path& to) {
    renameReached = true;
    EXPECT_EQ(from.parent_path(), to.parent_path());  // same folder, so the rename is atomic
    EXPECT_EQ(testsupport::readFile(from), "new contents");
    errno = EIO;
    return -1;
  };
  Ref<Error> error;
  EXPECT_FALSE(FileUtils::writeFileAtomically(path, bytesOf("new contents"), failingRename, &error));
  EXPECT_TRUE(renameReached);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), kPOSIXErrorDomain);
  // The cleanup after the failed rename makes system calls too, so the errno of the rename has to
  // be kept before it runs.
  EXPECT_EQ(error->code(), EIO);
  EXPECT_EQ(testsupport::readFile(path), "old contents");
  EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"index.plist"});
}

TEST(FileUtilsTest, AProcessKilledBeforeTheRenameLeavesTheOldFileWhole) {
  // The threadsafe style starts the program afresh for the child process instead of only forking,
  // which matters once other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  testsupport::TempDir dir;
  auto path = testsupport::writeFile(dir / "index.plist", "old contents");
  auto dieAtRename = [](const std::filesystem::path&, const std::filesystem::path&) -> int {
    // _Exit runs no destructors or exit handlers, so the writer gets no chance to tidy up, much as
    // if it had been killed. The status 42 tells this exit from any other ending.
    std::_Exit(42);
  };
  EXPECT_EXIT(FileUtils::writeFileAtomically(path, bytesOf("new contents that never land"), dieAtRename),
              ::testing::ExitedWithCode(42), "");
  EXPECT_EQ(testsupport::readFile(path), "old contents");
}

TEST(FileUtilsTest, AWriteRemovesStaleTemporariesButNotThoseOfLiveWriters) {
  testsupport::TempDir dir;
  // Left by writers killed before their rename: nobody holds them.
  testsupport::writeFile(dir / ".index.plist.tmp-Ab3dE9", "half a playlist");
  // Belongs to a different target than the one written below: the sweep covers the folder, not
  // just the leftovers of its own file.
  testsupport::writeFile(dir / ".prefs.plist.tmp-000000", "half the preferences");
  // A writer that is still at work holds its temporary file locked.
  auto live = testsupport::writeFile(dir / ".prefs.plist.tmp-zzzzzz", "being written");
  int liveFd = ::open(live.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(liveFd, 0);
  // An flock lock belongs to the opened file, not to the process, so another open of the same file
  // conflicts with it even within this one process.
  ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);
  // Not of our naming.
  testsupport::writeFile(dir / ".index.plist.tmp-short", "x");
  testsupport::writeFile(dir / "index.plist.tmp-Ab3dE9", "x");
  testsupport::writeFile(dir / ".index.plist.bak-Ab3dE9", "x");
  // The name fits the temporary pattern, but it is a folder, and the sweep must leave it alone.
  std::filesystem::create_directory(dir / ".folder.tmp-ABCDEF");

  ASSERT_TRUE(FileUtils::writeFileAtomically(dir / "index.plist", bytesOf("whole")));
  EXPECT_EQ(
      namesIn(dir.path()),
      (std::vector<std::string>{".folder.tmp-ABCDEF", ".index.plist.bak-Ab3dE9", ".index.plist.tmp-short",
                                ".prefs.plist.tmp-zzzzzz", "index.plist", "index.plist.tmp-Ab3dE9"}));
  ::close(liveFd);
  // Closing the descriptor released the lock, so this second write finds the file unheld and
  // removes it.
  ASSERT_TRUE(FileUtils::writeFileAtomically(dir / "index.plist", bytesOf("again")));
  EXPECT_FALSE(std::filesystem::exists(live)) << "its writer is gone now";
  EXPECT_EQ(testsupport::readFile(dir / "index.plist"), "again");

  for (const char* name : {".a.tmp-XXXXXX", ".index.plist.tmp-a1B2c3"}) {
    EXPECT_TRUE(FileUtils::isTemporaryFileName(name)) << name;
  }
  // In turn: no name before the suffix, no leading dot, five characters, a character that is
  // neither letter nor digit, and seven characters. Six letters or digits are required.
  for (const char* name :
       {".tmp-abcdef", "a.tmp-abcdef", ".a.tmp-abcde", ".a.tmp-abc-ef", ".a.tmp-abcdefg"}) {
    EXPECT_FALSE(FileUtils::isTemporaryFileName(name)) << name;
  }
}

TEST(FileUtilsTest, WritingIntoAMissingFolderFailsAndCreatesNothing) {
  testsupport::TempDir dir;
  Ref<Error> error;
  // The parent folder is not made on demand; a caller who needs it has to call createDirectories
  // first.
  EXPECT_FALSE(FileUtils::writeFileAtomically(dir / "absent" / "file", bytesOf("x"), &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), ENOENT);
  EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(FileUtilsTest, AReplacedFileKeepsItsMode) {
  testsupport::TempDir dir;
  auto path = testsupport::writeFile(dir / "private", "secret");
  // A rename puts a new file in the old one's place, with the new file's mode. Unless the write
  // copies 0600 over first, a private file would become readable by others.
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_TRUE(FileUtils::writeFileAtomically(path, bytesOf("new secret")));
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries.
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  auto fresh = dir / "fresh";
  ASSERT_TRUE(FileUtils::writeFileAtomically(fresh, bytesOf("x")));
  ASSERT_EQ(::stat(fresh.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST(FileUtilsTest, ReadFileAnswersTheBytesOrAPosixError) {
  testsupport::TempDir dir;
  // The explicit length keeps the zero byte; without it the string would end after the first
  // letter.
  std::string binary("a\0b\xff", 4);
  auto path = testsupport::writeFile(dir / "data", binary);
  Ref<Error> error;
  auto bytes = FileUtils::readFile(path, &error);
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, bytesOf(binary));

  EXPECT_FALSE(FileUtils::readFile(dir / "missing", &error));
  EXPECT_EQ(error->code(), ENOENT);
  EXPECT_EQ(error->userInfo().at(kErrorFilePathKey), Value((dir / "missing").string()));
  // A folder exists but has no bytes to read, so the error is EISDIR and must replace the ENOENT
  // still held in the same variable.
  EXPECT_FALSE(FileUtils::readFile(dir.path(), &error));
  EXPECT_EQ(error->code(), EISDIR);
}

TEST(FileUtilsTest, CreateDirectoriesMakesParentsAndRefusesAFileInTheWay) {
  testsupport::TempDir dir;
  Ref<Error> error;
  ASSERT_TRUE(FileUtils::createDirectories(dir / "a" / "b" / "c", &error));
  EXPECT_TRUE(FileUtils::isDirectory(dir / "a" / "b" / "c"));
  EXPECT_TRUE(FileUtils::createDirectories(dir / "a" / "b", &error));  // already there

  testsupport::writeFile(dir / "plain", "x");
  EXPECT_FALSE(FileUtils::createDirectories(dir / "plain", &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->domain(), kPOSIXErrorDomain);
  // A file in the middle of the path blocks the call just as one at its end does.
  EXPECT_FALSE(FileUtils::createDirectories(dir / "plain" / "sub", &error));
}

TEST(FileUtilsTest, QueriesAndRemoval) {
  testsupport::TempDir dir;
  auto file = testsupport::writeFile(dir / "folder" / "file", "12345");
  EXPECT_TRUE(FileUtils::fileExists(file));
  EXPECT_FALSE(FileUtils::isDirectory(file));
  EXPECT_TRUE(FileUtils::isDirectory(dir / "folder"));
  EXPECT_TRUE(FileUtils::isReadable(file));
  EXPECT_EQ(FileUtils::fileSize(file), 5u);

  Ref<Error> error;
  EXPECT_FALSE(FileUtils::fileSize(dir / "missing", &error));
  EXPECT_EQ(error->code(), ENOENT);
  EXPECT_FALSE(FileUtils::fileExists(dir / "missing"));
  EXPECT_FALSE(FileUtils::isReadable(dir / "missing"));

  // Removes the folder together with the file in it. Removing it again is a failure with ENOENT,
  // not a silent success.
  ASSERT_TRUE(FileUtils::removeItem(dir / "folder", &error));
  EXPECT_FALSE(FileUtils::fileExists(dir / "folder"));
  EXPECT_FALSE(FileUtils::removeItem(dir / "folder", &error));
  EXPECT_EQ(error->code(), ENOENT);
}

TEST(FileUtilsTest, ADamagedFileIsKeptBesideItsPlaceUnderItsNameAndTheTime) {
  testsupport::TempDir dir;
  auto file = testsupport::writeFile(dir / "settings.plist", "damaged bytes");
  // Taken before the call, so the milliseconds in the new name can be equal or later but not
  // earlier.
  const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::system_clock::now().time_since_epoch())
                          .count();
  auto kept = FileUtils::keepDamagedFile(file);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->parent_path(), dir.path());
  const std::string name = kept->filename().string();
  ASSERT_TRUE(name.starts_with("settings.plist.corrupt-")) << name;
  const std::string stamp = name.substr(std::string("settings.plist.corrupt-").size());
  ASSERT_EQ(stamp.find_first_not_of("0123456789"), std::string::npos) << name;
  EXPECT_GE(std::stoll(stamp), before);
  EXPECT_EQ(testsupport::readFile(*kept), "damaged bytes");
  // The damaged file was moved, not copied, which leaves its place free for a new one.
  EXPECT_FALSE(FileUtils::fileExists(file));

  // Files kept within one millisecond get numbered names; none overwrites another.
  for (int i = 0; i < 5; ++i) {
    testsupport::writeFile(file, "again " + std::to_string(i));
    ASSERT_TRUE(FileUtils::keepDamagedFile(file));
  }
  std::vector<std::string> contents;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    contents.push_back(testsupport::readFile(entry.path()));
  }
  std::sort(contents.begin(), contents.end());
  // Comparing contents rather than names finds an overwritten file: with six files set aside, a
  // clash of names would leave fewer than six entries.
  EXPECT_EQ(contents, (std::vector<std::string>{"again 0", "again 1", "again 2", "again 3", "again 4",
                                                "damaged bytes"}));

  Ref<Error> error;
  EXPECT_FALSE(FileUtils::keepDamagedFile(dir / "missing", &error));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->code(), ENOENT);
}

TEST(FileUtilsTest, AnUnreadableFileIsReportedSo) {
  // Root is not bound by permission bits, so mode 0 would not stop the read and the expectations
  // below would fail.
  if (::geteuid() == 0) {
    GTEST_SKIP() << "root reads every file";
  }
  testsupport::TempDir dir;
  auto file = testsupport::writeFile(dir / "locked", "x");
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  EXPECT_FALSE(FileUtils::isReadable(file));
  Ref<Error> error;
  EXPECT_FALSE(FileUtils::readFile(file, &error));
  EXPECT_EQ(error->code(), EACCES);
}

}  // namespace
}  // namespace pal
