// The playlist archive as it lives between runs: an entry with attached subtitle files, an audio-track
// choice and its other attributes comes back equal in a fresh process (where no class has been registered
// by anything else), and saves killed at any moment leave the old or the new archive whole, with no
// temporary file once the next save has run.
//
// The fresh processes are this test executable again, running the PlaylistArchiveChild case with the
// PLAYER_ARCHIVE_* variables set; without them that case has nothing to do.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPMediaItem.h"
#include "KVPPlatform/FileManage/KVPLocalFilePlaylistItem.h"
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/PlaylistManager/PlaylistFile.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "KVPPlatform/FileManage/KVPDoubleLocalSubtitleItem.h"
#include "KVPPlatform/FileManage/KVPLocalSubtitleItem.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/FileUtils.h"
#include "tests/support/TempDir.h"

extern char** environ;

namespace {

constexpr char kModeVariable[] = "PLAYER_ARCHIVE_CHILD";  // "load" or "save-loop"
constexpr char kFolderVariable[] = "PLAYER_ARCHIVE_FOLDER";
constexpr char kProgressFdVariable[] = "PLAYER_ARCHIVE_PROGRESS_FD";
constexpr char kKillsVariable[] = "PLAYER_ARCHIVE_KILLS";
constexpr char kArchiveName[] = "index.plist";
constexpr char kReArchivedName[] = "reloaded.plist";

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// A playlist of `entries` files in the folder. The second entry carries what the user can attach to an
// entry: a subtitle file, an idx+sub pair, the selected subtitle, an audio-track choice, the position,
// rate, picture values and transform. Files are made when missing, so parent and child build the same.
pal::Ref<ZNPPlaylist> makePlaylist(const std::filesystem::path& folder, int entries) {
  for (const char* name : {"movie.srt", "pair.idx", "pair.sub"}) {
    if (!std::filesystem::exists(folder / name)) {
      testsupport::writeFile(folder / name, "1\n00:00:01,000 --> 00:00:02,000\nhello\n");
    }
  }
  auto playlist = std::make_shared<ZNPPlaylist>();
  std::vector<pal::URL> urls;
  for (int i = 0; i < entries; ++i) {
    urls.push_back(
        pal::URL::fileURLWithPath((folder / ("clip " + std::to_string(i) + ".mkv")).string(), false));
  }
  auto items = PlaylistFile::addFiles(*playlist, urls);
  if (items.size() < 2) {
    return playlist;
  }
  ZNPPlayerItem& entry = *items[1];
  auto single = KVPLocalSubtitleItem::itemWithFilePath((folder / "movie.srt").string());
  auto pair = KVPDoubleLocalSubtitleItem::itemWithIDXFilePath((folder / "pair.idx").string(),
                                                              (folder / "pair.sub").string());
  entry.setValueForPlayerItemAttributeKey(pal::Value(pal::Array{pal::Value(single), pal::Value(pair)}),
                                          PlayerItemAttributesExternalSubtitleList);
  PlayAttributes::setSelectedSubtitleIdentifier(entry, pal::Value(pair->identifier()));
  PlayAttributes::setSelectedAudioTrackIndex(entry, 2);
  PlayAttributes::setProgress(entry, 61000);
  PlayAttributes::setPlayRate(entry, 1.25);
  PlayAttributes::setBrightness(entry, -20);
  PlayAttributes::setHue(entry, 35);
  PlayAttributes::setScreenTranslateMatrixData(entry, pal::Value(std::int64_t{3}));
  entry.setValueForPlayerItemAttributeKey(pal::Value(1.5), PlayerItemAttributesSubtitleSynchronization);
  items[0]->mediaItem()->setValueForMediaAttributeKey(std::int64_t{5000}, kZNPMediaDurationAttributeKey);
  return playlist;
}

pal::Bytes archiveOf(const ZNPPlaylist& playlist) {
  PlaylistStorage::registerArchiveClasses();
  pal::Ref<pal::Error> error;
  auto data = playlist.archivedData(&error);
  EXPECT_TRUE(data) << (error ? error->description() : "");
  return data.value_or(pal::Bytes());
}

pal::Bytes fileBytes(const std::filesystem::path& path) {
  return pal::FileUtils::readFile(path).value_or(pal::Bytes());
}

// This executable again, running only the child case, with the variables added to the environment. Its
// temporary folders go below `scratch`, so that a child killed before it could remove them leaves nothing
// behind once the test's own folder goes.
pid_t spawnChild(const std::filesystem::path& scratch,
                 const std::vector<std::string>& variables,
                 const posix_spawn_file_actions_t* actions = nullptr) {
  std::filesystem::create_directories(scratch);
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (!std::string_view(*e).starts_with("TMPDIR=")) {
      env.emplace_back(*e);
    }
  }
  env.push_back("TMPDIR=" + scratch.string());
  env.insert(env.end(), variables.begin(), variables.end());
  std::vector<char*> envp;
  for (auto& e : env) {
    envp.push_back(e.data());
  }
  envp.push_back(nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=PlaylistArchiveChild.*";
  std::string quiet = "--gtest_brief=1";
  char* argv[] = {self.data(), filter.data(), quiet.data(), nullptr};
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, self.c_str(), actions, nullptr, argv, envp.data()), 0);
  return pid;
}

int waitFor(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return status;
}

std::vector<std::string> leftovers(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (pal::FileUtils::isTemporaryFileName(name) || name.find(".corrupt-") != std::string::npos) {
      names.push_back(name);
    }
  }
  return names;
}

}  // namespace

// Runs only inside a child started by the tests below.
TEST(PlaylistArchiveChild, DoesWhatTheParentAsks) {
  const std::string mode = environment(kModeVariable);
  if (mode.empty()) {
    GTEST_SKIP() << "runs only as the child of a playlist-archive test";
  }
  const std::filesystem::path folder = environment(kFolderVariable);
  const std::string archive = (folder / kArchiveName).string();
  if (mode == "load") {
    // Nothing but the storage's own reading registers the classes here.
    auto playlist = PlaylistStorage::restorePlaylistFromPath(archive);
    ASSERT_EQ(playlist->count(), 3u);
    auto entry = playlist->allItems()[1];
    EXPECT_TRUE(std::dynamic_pointer_cast<KVPLocalFilePlaylistItem>(entry));
    const pal::Value list = entry->valueForPlayerItemAttributeKey(PlayerItemAttributesExternalSubtitleList);
    ASSERT_TRUE(list.isArray());
    ASSERT_EQ(list.asArray()->size(), 2u);
    auto single = (*list.asArray())[0].asObject<KVPLocalSubtitleItem>();
    auto pair = (*list.asArray())[1].asObject<KVPDoubleLocalSubtitleItem>();
    ASSERT_TRUE(single && pair);
    EXPECT_EQ(single->filePath(), (folder / "movie.srt").string());
    EXPECT_EQ(pair->subFilePath(), (folder / "pair.sub").string());
    EXPECT_TRUE(single->accessFilePermission());
    EXPECT_EQ(PlayAttributes::selectedSubtitleIdentifier(*entry), pal::Value(pair->identifier()));
    EXPECT_EQ(PlayAttributes::selectedAudioTrackIndex(*entry), 2);
    EXPECT_DOUBLE_EQ(PlayAttributes::playRate(*entry), 1.25);
    ASSERT_TRUE(PlaylistStorage::writeArchive(*playlist, (folder / kReArchivedName).string()));
  } else if (mode == "save-loop") {
    // Saves the three-entry and the five-entry playlist in turn until killed, telling the parent after each.
    const int progress = std::atoi(environment(kProgressFdVariable).c_str());
    auto small = makePlaylist(folder, 3);
    auto large = makePlaylist(folder, 5);
    for (int round = 0;; ++round) {
      ASSERT_TRUE(PlaylistStorage::writeArchive(round % 2 ? *small : *large, archive));
      const char tick = 't';
      if (::write(progress, &tick, 1) != 1) {
        return;  // the parent has gone
      }
    }
  } else {
    FAIL() << "unknown mode " << mode;
  }
}

TEST(PlaylistArchive, ASubtitledEntrySavesAndLoadsEqualInAFreshProcess) {
  testsupport::TempDir folder("archive");
  auto playlist = makePlaylist(folder.path(), 3);
  const auto archive = folder / kArchiveName;
  ASSERT_TRUE(PlaylistStorage::writeArchive(*playlist, archive.string()));

  testsupport::TempDir scratch("archive-child");
  pid_t child = spawnChild(scratch.path(), {std::string(kModeVariable) + "=load",
                                            std::string(kFolderVariable) + "=" + folder.path().string()});
  ASSERT_GT(child, 0);
  int status = waitFor(child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's checks failed: " << status;
  // The child's playlist, archived again, is byte for byte the one saved here.
  const pal::Bytes saved = fileBytes(archive);
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(fileBytes(folder / kReArchivedName), saved);
  EXPECT_EQ(archiveOf(*PlaylistStorage::restorePlaylistFromPath(archive.string())), saved);
  EXPECT_TRUE(leftovers(folder.path()).empty());
}

TEST(PlaylistArchive, AnArchiveWrittenByAnEarlierVersionStillLoads) {
  // Saved by the program before archives were written straight into their binary form (its objects in
  // another order, the top object first); kept beside the fuzzer's seeds.
  const auto old =
      pal::Bundle::mainBundleRoot() / "pal/foundation/fuzz/fuzz_stored_data_seeds/playlist_archive";
  testsupport::TempDir folder("archive");
  const auto archive = folder / kArchiveName;
  std::filesystem::copy_file(old, archive);
  auto playlist = PlaylistStorage::restorePlaylistFromPath(archive.string());
  const auto entries = playlist->allItems();
  ASSERT_EQ(entries.size(), 3u);
  for (std::size_t i = 0; i < entries.size(); ++i) {
    auto url = entries[i]->mediaItem()->URL();
    ASSERT_TRUE(url) << i;
    EXPECT_EQ(url->path(), "/tmp/store-seedgen/media/clip " + std::to_string(i) + ".mkv");
  }
  EXPECT_DOUBLE_EQ(PlayAttributes::playRate(*entries[1]), 1.25);
  EXPECT_DOUBLE_EQ(PlayAttributes::progress(*entries[1]), 61000);
  EXPECT_TRUE(leftovers(folder.path()).empty());  // not moved aside as damaged
}

TEST(PlaylistArchive, SavesKilledAtAnyMomentLeaveTheOldOrTheNewPlaylist) {
  testsupport::TempDir folder("archive");
  const auto archive = folder / kArchiveName;
  const pal::Bytes small = archiveOf(*makePlaylist(folder.path(), 3));
  const pal::Bytes large = archiveOf(*makePlaylist(folder.path(), 5));
  ASSERT_TRUE(PlaylistStorage::writeArchive(*makePlaylist(folder.path(), 3), archive.string()));

  testsupport::TempDir scratch("archive-child");
  const std::string kills = environment(kKillsVariable);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // Each round starts a child of this executable; an instrumented one starts ten times slower.
  constexpr int kDefaultRounds = 6;
#else
  constexpr int kDefaultRounds = 24;
#endif
  const int rounds = kills.empty() ? kDefaultRounds : std::atoi(kills.c_str());
  std::mt19937 random(std::random_device{}());
  int temporariesSeen = 0;
  for (int round = 0; round < rounds; ++round) {
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    pid_t child = spawnChild(scratch.path(),
                             {std::string(kModeVariable) + "=save-loop",
                              std::string(kFolderVariable) + "=" + folder.path().string(),
                              std::string(kProgressFdVariable) + "=" + std::to_string(pipeFds[1])},
                             &actions);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    ASSERT_GT(child, 0);
    // Let it finish a few saves, then kill it somewhere inside the next ones. The pause only picks the
    // moment of the kill; nothing waits on it.
    const int saves = std::uniform_int_distribution<int>(1, 3)(random);
    char tick = 0;
    for (int i = 0; i < saves && ::read(pipeFds[0], &tick, 1) == 1; ++i) {
    }
    std::this_thread::sleep_for(
        std::chrono::microseconds(std::uniform_int_distribution<int>(0, 4000)(random)));
    ::kill(child, SIGKILL);
    const int status = waitFor(child);
    ::close(pipeFds[0]);
    ASSERT_TRUE(WIFSIGNALED(status)) << "round " << round << ": the child ended early, status " << status;

    const pal::Bytes found = fileBytes(archive);
    ASSERT_TRUE(found == small || found == large) << "round " << round << ": the archive is neither playlist";
    auto restored = PlaylistStorage::restorePlaylistFromPath(archive.string());
    EXPECT_TRUE(restored->count() == 3u || restored->count() == 5u) << "round " << round;
    temporariesSeen += static_cast<int>(leftovers(folder.path()).size());

    // The next save clears what the killed one left.
    ASSERT_TRUE(PlaylistStorage::writeArchive(*restored, archive.string()));
    EXPECT_EQ(leftovers(folder.path()), std::vector<std::string>{}) << "round " << round;
  }
  std::printf("%d kills, %d temporary files left by them and removed by the next save\n", rounds,
              temporariesSeen);
}
