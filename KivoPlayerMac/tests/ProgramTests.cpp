// The built program, started as a user starts it, on a virtual display of its own: it shows the welcome
// scene or plays the files it is given, hands a second start's file to the running one, keeps its playlist
// and the playing entry's position across a quit, survives broken files and refuses to run without a
// display.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <fstream>
#include <sstream>
#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KVPPlatform/PlaylistManager/PlaylistStorage.h"
#include "KivoPlayerMac/tests/ProgramSession.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "tests/support/MediaClip.h"

using namespace std::chrono_literals;
using programtest::ProgramSession;
using programtest::videoSettles;

namespace {

// A clip long enough to be quit while playing: moving colour bars with a tone.
std::string clip(const std::string& name, int seconds) {
  const auto path = programtest::mediaFolder("program-tests") / name;
  return testsupport::makeClip(path,
                               {.picture = "testsrc2=size=320x240", .tones = {440}, .seconds = seconds});
}

// Waits until the middle of the window shows a picture, not a flat colour: the video is painted.
bool showsVideo(ProgramSession& session, const std::string& window, std::chrono::milliseconds timeout) {
  return programtest::waitUntil(
      [&] {
        const auto shot = session.screenshot(window);
        if (!shot) {
          return false;
        }
        const auto spread = programtest::spreadIn(*shot, shot->width() / 4, shot->height() / 4,
                                                  shot->width() / 2, shot->height() / 2);
        return spread.distinctColours > 50 && spread.lumaRange > 60;
      },
      timeout, 250ms);
}

// A SubRip file of about `megabytes` MB of one-second cues.
void writeSubtitle(const std::filesystem::path& path, int megabytes) {
  std::ofstream out(path, std::ios::binary);
  char cue[96];
  const long target = static_cast<long>(megabytes) << 20;
  for (long n = 1, written = 0; written < target; ++n) {
    const long s = n % 86400;
    const int length =
        std::snprintf(cue, sizeof cue, "%ld\n%02ld:%02ld:%02ld,000 --> %02ld:%02ld:%02ld,900\nLine %ld\n\n",
                      n, s / 3600, s / 60 % 60, s % 60, s / 3600, s / 60 % 60, s % 60, n);
    out.write(cue, length);
    written += length;
  }
}

using programtest::savedPlaylist;

}  // namespace

TEST(Program, PlaysTheFileItIsGivenAndKeepsItInThePlaylistAfterQuit) {
  ProgramSession session;
  const std::string media = clip("Program Clip.mp4", 10);
  auto program = session.start({media});
  const auto window = session.findWindow("^Program Clip$");
  ASSERT_TRUE(window) << program.output();
  EXPECT_TRUE(showsVideo(session, *window, 15s)) << program.output();

  ASSERT_TRUE(session.sendQuit());
  const auto exit = program.wait(20s);
  EXPECT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << program.output();
  EXPECT_EQ(exit.status, 0) << program.output();
  auto playlist = savedPlaylist();
  ASSERT_TRUE(playlist);
  ASSERT_EQ(playlist->count(), 1u);
  EXPECT_EQ(playlist->allItems()[0]->title(), "Program Clip");
}

TEST(Program, ASecondStartHandsItsFileToTheRunningOne) {
  ProgramSession session;
  const std::string first = clip("First Clip.mp4", 10);
  const std::string second = clip("Second Clip.mp4", 10);
  auto running = session.start({first});
  ASSERT_TRUE(session.findWindow("^First Clip$")) << running.output();

  auto later = session.start({second});
  const auto laterExit = later.wait(20s);
  EXPECT_TRUE(laterExit.exited) << later.output();
  EXPECT_EQ(laterExit.status, 0) << later.output();
  const auto window = session.findWindow("^Second Clip$");
  ASSERT_TRUE(window) << running.output();
  EXPECT_TRUE(showsVideo(session, *window, 15s));
  EXPECT_TRUE(running.isRunning());

  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(running.wait(20s).status, 0) << running.output();
  auto playlist = savedPlaylist();
  ASSERT_TRUE(playlist);
  EXPECT_EQ(playlist->count(), 2u);
}

TEST(Program, WithoutAFileItShowsTheWelcomeSceneAtLeast980By552) {
  ProgramSession session;
  auto program = session.start({});
  const auto window = session.findWindow("^KivoPlayer$");
  ASSERT_TRUE(window) << program.output();
  const auto size = session.windowSize(*window);
  ASSERT_TRUE(size);
  EXPECT_GE(size->first, 980);
  EXPECT_GE(size->second, 552);
  // The scene draws its picture and animation once the window is up.
  EXPECT_TRUE(programtest::waitUntil(
      [&] {
        const auto shot = session.screenshot(*window);
        return shot && programtest::spreadIn(*shot, 0, 0, shot->width(), shot->height()).distinctColours > 20;
      },
      15s, 250ms));
  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(program.wait(20s).status, 0) << program.output();
}

TEST(Program, BrokenFilesNeitherCrashNorEndIt) {
  const auto empty = programtest::mediaFolder("program-tests") / "Empty File.mp4";
  std::ofstream(empty).close();
  const std::vector<std::string> files = {vxtest::TestMedia::shared().missing(),
                                          vxtest::TestMedia::shared().randomBytes(), empty.string()};
  for (const auto& file : files) {
    SCOPED_TRACE(file);
    ProgramSession session;
    auto program = session.start({file});
    const auto window = session.findWindow(".+");
    ASSERT_TRUE(window) << program.output();
    // The engine refuses the file; the program shows that and draws its window to rest.
    EXPECT_TRUE(programtest::waitUntil(
        [&] { return programtest::count(program.output(), "player error:") > 0 || !program.isRunning(); },
        20s, 100ms))
        << program.output();
    programtest::settledScreenshot(session, *window, 5s);
    EXPECT_TRUE(program.isRunning()) << program.output();
    ASSERT_TRUE(session.sendQuit());
    const auto exit = program.wait(20s);
    EXPECT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << program.output();
    EXPECT_EQ(exit.status, 0);
  }
}

TEST(Program, WithoutADisplayItSaysSoInOneLineAndFails) {
  ProgramSession session;
  auto program = session.start({}, /*withDisplay=*/false);
  const auto exit = program.wait(20s);
  ASSERT_TRUE(exit.exited) << "signal " << exit.signal;
  EXPECT_NE(exit.status, 0);
  const std::string output = program.output();
  EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
  EXPECT_NE(output.find("display"), std::string::npos) << output;
  EXPECT_FALSE(ProgramSession::findFile("index.plist"));
}

TEST(Program, QuitWhilePlayingKeepsThePositionForTheNextStart) {
  ProgramSession session;
  const std::string media = clip("Resume Clip.mp4", 30);
  {
    auto program = session.start({media});
    const auto window = session.findWindow("^Resume Clip$");
    ASSERT_TRUE(window) << program.output();
    ASSERT_TRUE(showsVideo(session, *window, 15s));
    std::this_thread::sleep_for(3s);
    // A polite kill quits as the quit command does.
    program.kill(SIGTERM);
    const auto exit = program.wait(20s);
    EXPECT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << program.output();
  }
  auto playlist = savedPlaylist();
  ASSERT_TRUE(playlist);
  ASSERT_EQ(playlist->count(), 1u);
  const double kept = PlayAttributes::progress(*playlist->allItems()[0]);
  EXPECT_GT(kept, 2000);
  EXPECT_LT(kept, 30000);

  auto again = session.start({});
  ASSERT_TRUE(session.findWindow(".+")) << again.output();
  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(again.wait(20s).status, 0);
  playlist = savedPlaylist();
  ASSERT_TRUE(playlist);
  ASSERT_EQ(playlist->count(), 1u);
  EXPECT_DOUBLE_EQ(PlayAttributes::progress(*playlist->allItems()[0]), kept);
}

TEST(Program, AClickOnTheVideoPausesAndASecondResumes) {
  ProgramSession session;
  const std::string media = clip("Click Clip.mp4", 60);
  auto program = session.start({media});
  const auto window = session.findWindow("^Click Clip$");
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(showsVideo(session, *window, 15s)) << program.output();
  ASSERT_TRUE(videoSettles(session, *window, /*still=*/false, 15s)) << "playing at the start";

  // A press and a release a moment apart (as a hand clicks: a release in the press's own millisecond is
  // not told apart from it), in the upper middle of the video, away from the controls.
  const auto size = session.windowSize(*window);
  ASSERT_TRUE(size);
  const std::vector<std::string> click{"xdotool",
                                       "mousemove",
                                       "--window",
                                       *window,
                                       std::to_string(size->first / 2),
                                       std::to_string(size->second / 3),
                                       "mousedown",
                                       "1",
                                       "sleep",
                                       "0.1",
                                       "mouseup",
                                       "1"};
  ASSERT_EQ(session.run(click), 0);
  EXPECT_TRUE(videoSettles(session, *window, /*still=*/true, 15s)) << "paused after a click";
  // Past the double-click interval, so the second click is one of its own.
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(session.run(click), 0);
  EXPECT_TRUE(videoSettles(session, *window, /*still=*/false, 15s)) << "playing again after a second click";

  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(program.wait(20s).status, 0) << program.output();
}

// A subtitle beside the file is read with it. One far too big to be a subtitle is refused at once; one
// still being read when the user quits does not hold the quit.
TEST(Program, AHugeSubtitleBesideTheFileHoldsNeitherThePlayNorTheQuit) {
  struct Case {
    const char* name;
    int megabytes;
    const char* logged;  // what the engine says once it has dealt with the file
  };
  for (const Case& c : {Case{"Huge Subtitle Clip", 100, "bytes are no subtitle"},
                        Case{"Big Subtitle Clip", 60, "reading subtitle"}}) {
    SCOPED_TRACE(c.name);
    ProgramSession session;
    const std::string media = clip(std::string(c.name) + ".mp4", 30);
    writeSubtitle(std::filesystem::path(media).replace_extension(".srt"), c.megabytes);
    auto program = session.start({media});
    const auto window = session.findWindow(std::string("^") + c.name + "$");
    ASSERT_TRUE(window) << program.output();
    ASSERT_TRUE(programtest::waitUntil([&] { return programtest::count(program.output(), c.logged) > 0; },
                                       30s, 100ms))
        << program.output();
    EXPECT_TRUE(showsVideo(session, *window, 15s)) << "the video plays on";
    program.kill(SIGTERM);
    const auto exit = program.wait(2s);
    EXPECT_TRUE(exit.exited) << "still running 2 s after SIGTERM\n" << program.output();
    if (!exit.exited) {
      program.kill(SIGKILL);
      program.wait(30s);
    }
  }
}

// Left alone, a file played to its end is opened again (a one-entry list in the default play mode) from
// the top: never from a position noted while it played (every 10 s), which would play its last seconds
// once more.
TEST(Program, AFilePlayedToItsEndOpensAgainFromTheTop) {
  ProgramSession session;
  auto program = session.start({clip("End Clip.mp4", 12)});
  ASSERT_TRUE(session.findWindow("^End Clip$")) << program.output();
  ASSERT_TRUE(programtest::waitUntil([&] { return programtest::count(program.output(), "call Open.") >= 2; },
                                     60s, 200ms))
      << program.output();
  std::vector<std::string> opens;
  std::istringstream lines(program.output());
  for (std::string line; std::getline(lines, line);) {
    if (line.find("call Open.") != std::string::npos) {
      opens.push_back(line);
    }
  }
  ASSERT_GE(opens.size(), 2u);
  const auto start = programtest::loggedNumbers(opens[1], "startpos=");
  // No start position, or the end, which the engine opens from the top.
  EXPECT_TRUE(start.empty() || start.front() >= 12) << opens[1];
  // Two opens, and nothing failed: no failure is logged for the duration asked before it is known.
  EXPECT_EQ(programtest::count(program.output(), "Get Duration From VortaPlayer Failed"), 0u)
      << program.output();
  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited);
}

// A subtitle cue that lasts past the picture (4 s of picture, a cue to 16 s) neither fails the file at the
// picture's end nor lengthens it: it plays to its end like any file, opens again, and the playlist keeps
// the picture's length.
TEST(Program, AFileWhoseSubtitleOutlastsThePicturePlaysToItsEndWithoutAnError) {
  ProgramSession session;
  auto program = session.start({vxtest::TestMedia::shared().longSubtitle("mkv")});
  ASSERT_TRUE(session.findWindow("^long-cue$")) << program.output();
  ASSERT_TRUE(programtest::waitUntil([&] { return programtest::count(program.output(), "call Open.") >= 2; },
                                     60s, 200ms))
      << program.output();
  EXPECT_GE(programtest::count(program.output(), "receive Complete Event."), 1u) << program.output();
  EXPECT_EQ(programtest::count(program.output(), "player error:"), 0u) << program.output();
  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited);
  const auto playlist = programtest::savedPlaylist();
  ASSERT_TRUE(playlist);
  ASSERT_EQ(playlist->count(), 1u);
  EXPECT_NEAR(playlist->allItems()[0]->mediaItem()->duration(), 4000, 100);
}

// What the launch logs before its file logger exists (the crash reporter's start, the plug-in lines) is in
// the log file too, which a log upload sends, not only on standard error.
TEST(Program, TheLogFileHoldsTheLinesLoggedBeforeItExisted) {
  ProgramSession session;
  auto program = session.start({});
  ASSERT_TRUE(session.findWindow("^KivoPlayer$", 60s)) << program.output();
  ASSERT_TRUE(session.sendQuit());
  EXPECT_EQ(program.wait(30s).status, 0) << program.output();
  ASSERT_NE(program.output().find("CrashReporter inited"), std::string::npos) << program.output();

  // The program's log files: <state folder>/kivoplayer/logs/*.
  std::string logged;
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(std::getenv("HOME"), error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    const auto& path = it->path();
    if (!error && it->is_regular_file() && path.parent_path().filename() == "logs" &&
        path.parent_path().parent_path().filename() == "kivoplayer") {
      std::ifstream file(path);
      logged.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
  }
  ASSERT_FALSE(logged.empty()) << "no log file";
  EXPECT_NE(logged.find("CrashReporter inited"), std::string::npos) << logged;
  EXPECT_NE(logged.find("loaded from 'KVPEngine.framework'"), std::string::npos) << logged;
  EXPECT_NE(logged.find("loaded from 'KVPPlatform.framework'"), std::string::npos) << logged;
  // Once each: the lines kept for the file are not written to it again.
  EXPECT_EQ(programtest::count(logged, "CrashReporter inited"), 1u) << logged;
}
