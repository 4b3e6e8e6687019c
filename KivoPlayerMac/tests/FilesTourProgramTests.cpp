// What the program keeps of the files a user gives it: several files and folders named at the start all
// join the playlist, a second start's files reach the running program together, and a program that is
// killed keeps the playlist and roughly where the playing file stood.

#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "KivoPlayerMac/tests/ProgramSession.h"
#include "tests/support/MediaClip.h"

using namespace std::chrono_literals;
using programtest::ProgramSession;
using programtest::quitProgram;
using programtest::waitUntil;

namespace {

std::filesystem::path tourMediaFolder() {
  return programtest::mediaFolder("files-tour-tests");
}

// Moving colour bars with a tone, `seconds` long.
std::string tourClip(const std::filesystem::path& path, int seconds) {
  std::filesystem::create_directories(path.parent_path());
  return testsupport::makeClip(path,
                               {.picture = "testsrc2=size=320x240", .tones = {440}, .seconds = seconds});
}

// A tone of a few seconds.
std::string tone(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  return testsupport::makeClip(path, {.tones = {330}, .seconds = 5, .audioCodec = ""});
}

using programtest::savedPlaylist;

std::vector<std::string> titles(const ZNPPlaylist& playlist) {
  std::vector<std::string> names;
  for (const auto& item : playlist.allItems()) {
    names.push_back(item->title());
  }
  return names;
}

// The thumbnail files in the program's cache folder.
std::vector<std::filesystem::path> thumbnails() {
  std::vector<std::filesystem::path> found;
  const std::filesystem::path folder = PlaylistStorage::thumbnailFolderPath().value_or("");
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() == ".png") {
      found.push_back(it->path());
    }
  }
  return found;
}

std::string contents(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

bool endsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

// Files and a folder named at the start: every one joins the playlist in the order given, the folder as
// its media files by name (a text file beside them stays out), and the first file plays.
TEST(FilesTour, EveryFileAndFolderNamedAtTheStartJoinsThePlaylistAndTheFirstPlays) {
  ProgramSession session;
  const auto folder = tourMediaFolder() / "start";
  const std::string first = tourClip(folder / "Tour First.mp4", 20);
  const auto album = folder / "Album";
  tone(album / "Track B.wav");
  tone(album / "Track A.wav");
  std::ofstream(album / "notes.txt") << "not media\n";
  const std::string last = tourClip(folder / "Tour Last.mp4", 5);

  auto program = session.start({first, album.string(), last});
  ASSERT_TRUE(session.findWindow("^Tour First$")) << program.output();
  quitProgram(session, program);

  auto playlist = savedPlaylist();
  ASSERT_TRUE(playlist);
  EXPECT_EQ(titles(*playlist), (std::vector<std::string>{"Tour First", "Track A", "Track B", "Tour Last"}));
}

// A second start with several files hands them all to the running program, which plays the first.
TEST(FilesTour, ASecondStartWithSeveralFilesAddsThemAllAndPlaysTheFirst) {
  ProgramSession session;
  const auto folder = tourMediaFolder() / "second";
  const std::string running = tourClip(folder / "Running Clip.mp4", 20);
  const std::string one = tourClip(folder / "Added One.mp4", 20);
  const std::string two = tourClip(folder / "Added Two.mp4", 20);

  auto program = session.start({running});
  ASSERT_TRUE(session.findWindow("^Running Clip$")) << program.output();
  auto later = session.start({one, two});
  const auto laterExit = later.wait(20s);
  EXPECT_TRUE(laterExit.exited) << later.output();
  EXPECT_EQ(laterExit.status, 0) << later.output();
  EXPECT_TRUE(session.findWindow("^Added One$", 15s)) << program.output();
  quitProgram(session, program);

  auto playlist = savedPlaylist();
  ASSERT_TRUE(playlist);
  EXPECT_EQ(titles(*playlist), (std::vector<std::string>{"Running Clip", "Added One", "Added Two"}));
}

// A program killed while playing (as a crash ends it) has kept the file it was given and where playback
// stood a few seconds before; the next start offers both.
TEST(FilesTour, AProgramKilledWhilePlayingKeepsThePlaylistAndThePosition) {
  ProgramSession session;
  const std::string media = tourClip(tourMediaFolder() / "killed" / "Killed Clip.mp4", 60);
  auto program = session.start({media});
  ASSERT_TRUE(session.findWindow("^Killed Clip$")) << program.output();

  // The archive is polled as the next start would read it.
  double kept = 0;
  EXPECT_TRUE(waitUntil(
      [&] {
        auto playlist = savedPlaylist();
        kept = playlist && playlist->count() == 1 ? PlayAttributes::progress(*playlist->allItems()[0]) : 0;
        return kept > 0;
      },
      30s, 500ms))
      << program.output();
  program.kill(SIGKILL);
  program.wait(20s);

  auto playlist = savedPlaylist();
  ASSERT_TRUE(playlist);
  ASSERT_EQ(titles(*playlist), (std::vector<std::string>{"Killed Clip"}));
  EXPECT_GT(kept, 1000);
  EXPECT_LT(kept, 60000);

  auto again = session.start({});
  ASSERT_TRUE(session.findWindow(".+")) << again.output();
  quitProgram(session, again);
  playlist = savedPlaylist();
  ASSERT_TRUE(playlist);
  ASSERT_EQ(playlist->count(), 1u);
  EXPECT_GE(PlayAttributes::progress(*playlist->allItems()[0]), kept);
}

// The user-defaults file damaged between two runs: the program starts on its defaults and keeps the damaged
// file beside its place, and its log says where; before, the next save overwrote it.
TEST(FilesTour, ADamagedUserDefaultsFileIsKeptAndTheLogNamesIt) {
  ProgramSession session;
  auto program = session.start({});
  ASSERT_TRUE(session.findWindow(".+")) << program.output();
  quitProgram(session, program);
  const auto defaults = ProgramSession::findFile("com.wexmoor.kivoplayermac.plist");
  ASSERT_TRUE(defaults) << program.output();
  const std::string damaged = "<?xml version=\"1.0\"?><plist><dict><key>cut short";
  std::ofstream(*defaults, std::ios::binary | std::ios::trunc) << damaged;

  auto again = session.start({});
  ASSERT_TRUE(session.findWindow(".+")) << again.output();
  std::optional<std::filesystem::path> kept;
  for (const auto& entry : std::filesystem::directory_iterator(defaults->parent_path())) {
    if (entry.path().filename().string().starts_with("com.wexmoor.kivoplayermac.plist.corrupt-")) {
      kept = entry.path();
    }
  }
  ASSERT_TRUE(kept) << again.output();
  EXPECT_EQ(contents(*kept), damaged);
  const std::string line = "the damaged file is kept as " + kept->string();
  EXPECT_TRUE(waitUntil([&] { return again.output().find(line) != std::string::npos; }, 30s))
      << again.output();
  quitProgram(session, again);
  // The log file holds the line too, so a log upload carries it.
  bool inLogFile = false;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(std::getenv("XDG_STATE_HOME"))) {
    inLogFile =
        inLogFile || (entry.is_regular_file() && contents(entry.path()).find(line) != std::string::npos);
  }
  EXPECT_TRUE(inLogFile);
}

// A thumbnail file damaged between two runs (cut short) is made again at the next start; before, the
// entry showed the empty placeholder for good, since only a missing file was made again.
TEST(FilesTour, AThumbnailCutShortBetweenRunsIsMadeAgain) {
  ProgramSession session;
  const std::string media = tourClip(tourMediaFolder() / "thumb" / "Thumb Clip.mp4", 10);
  auto program = session.start({media});
  ASSERT_TRUE(session.findWindow("^Thumb Clip$")) << program.output();
  ASSERT_TRUE(waitUntil([] { return thumbnails().size() == 1; }, 30s)) << program.output();
  quitProgram(session, program);

  const auto thumbnail = thumbnails().at(0);
  const std::string whole = contents(thumbnail);
  const std::string pngEnd("IEND\xae\x42\x60\x82", 8);
  ASSERT_TRUE(endsWith(whole, pngEnd));
  std::ofstream(thumbnail, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);

  auto again = session.start({});
  ASSERT_TRUE(session.findWindow(".+")) << again.output();
  EXPECT_TRUE(waitUntil([&] { return endsWith(contents(thumbnail), pngEnd); }, 30s)) << again.output();
  quitProgram(session, again);
}
