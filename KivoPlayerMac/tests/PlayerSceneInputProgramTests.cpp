// The player scene of the built program answering the pointer as a user meets it: the controls fade and
// the pointer hides after a rest (also when the pointer already lay on the window as it appeared), the
// right-click menu acts, scrolling changes the volume and seeks, and the controls go when the pointer leaves
// the window.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include "KivoPlayerMac/tests/ProgramSession.h"
#include "tests/support/MediaClip.h"

using namespace std::chrono_literals;
using programtest::count;
using programtest::loggedNumbers;
using programtest::luma;
using programtest::ProgramSession;
using programtest::waitUntil;

namespace {

namespace fs = std::filesystem;

fs::path inputMediaFolder() {
  return programtest::mediaFolder("scene-input-tests");
}

// A flat grey picture with a tone: the title bar and the control bar are the only dark things on it.
std::string greyInputClip(const std::string& name, int seconds = 120) {
  const auto path = inputMediaFolder() / name;
  return testsupport::makeClip(
      path, {.picture = "color=c=gray:size=640x360", .tones = {440}, .seconds = seconds, .fast = true});
}

// Dark pixels over the grey video: the title bar's shade along the top and the control bar in the lower
// half (the menu bar above the scene is light and not counted).
struct ControlsInk {
  long title = -1;
  long controlBar = -1;
  bool shown() const { return title > 200 && controlBar > 2000; }
  bool hidden() const { return title == 0 && controlBar == 0; }
};

ControlsInk controlsInk(ProgramSession& session, const std::string& window) {
  const auto shot = session.screenshot(window);
  ControlsInk ink;
  if (!shot) {
    return ink;
  }
  const auto dark = [&](int x0, int y0, int x1, int y1, int limit) {
    long found = 0;
    for (int y = std::max(0, y0); y < std::min(shot->height(), y1); ++y) {
      for (int x = std::max(0, x0); x < std::min(shot->width(), x1); ++x) {
        found += luma(shot->pixelAt(x, y)) < limit ? 1 : 0;
      }
    }
    return found;
  };
  const int w = shot->width();
  const int h = shot->height();
  // The title bar shades the top of the video (grey 128) darker; its title is white.
  ink.title = dark(w / 4, 26, w * 3 / 4, 40, 110);
  ink.controlBar = dark(w / 4, h / 2, w * 3 / 4, h, 60);
  return ink;
}

void quitInputProgram(ProgramSession& session, programtest::Process& program) {
  ASSERT_TRUE(session.sendQuit());
  const auto exit = program.wait(30s);
  EXPECT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << program.output();
  EXPECT_EQ(exit.status, 0);
}

// The pointer over the window at the point (window coordinates).
int movePointer(ProgramSession& session, const std::string& window, int x, int y) {
  return session.run({"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y)});
}

// Windows shown now other than the given one.
std::set<std::string> otherInputWindows(ProgramSession& session, const std::string& window) {
  std::string output;
  session.run({"xdotool", "search", "--onlyvisible", "--name", "."}, &output);
  std::set<std::string> found;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line != window) {
      found.insert(line);
    }
  }
  return found;
}

std::optional<std::string> newWindow(ProgramSession& session,
                                     const std::string& window,
                                     const std::set<std::string>& before,
                                     std::chrono::milliseconds timeout) {
  std::optional<std::string> opened;
  waitUntil(
      [&] {
        for (const auto& each : otherInputWindows(session, window)) {
          if (!before.contains(each)) {
            opened = each;
            return true;
          }
        }
        return false;
      },
      timeout, 100ms);
  return opened;
}

using Geometry = programtest::WindowGeometry;

// The middles of the text rows of a menu popup, top to bottom (dark text on the menu's light card).
std::vector<int> menuRows(ProgramSession& session, const std::string& popup) {
  const auto shot = session.screenshot(popup);
  if (!shot) {
    return {};
  }
  constexpr int kMargin = 12;
  std::vector<int> middles;
  int from = -1;
  int blank = 0;
  for (int y = kMargin; y < shot->height() - kMargin; ++y) {
    bool inked = false;
    for (int x = kMargin; x < shot->width() - kMargin && !inked; ++x) {
      inked = luma(shot->pixelAt(x, y)) < 170;
    }
    if (inked) {
      if (from < 0) {
        from = y;
      }
      blank = 0;
    } else if (from >= 0 && ++blank > 4) {
      const int to = y - blank;
      if (to - from >= 5 && to - from <= 24) {
        middles.push_back((from + to) / 2);
      }
      from = -1;
    }
  }
  return middles;
}

using programtest::kStartTimeout;

// Starts the program on a grey clip of that name and finds its window once the engine has been told to
// play; fails the test (the program's output with it) when either does not come.
void startPlaying(ProgramSession& session,
                  const std::string& name,
                  std::optional<programtest::Process>& program,
                  std::optional<std::string>& window) {
  program.emplace(session.start({greyInputClip(name + ".mp4")}));
  window = session.findWindow("^" + name + "$", kStartTimeout);
  ASSERT_TRUE(window) << program->output();
  ASSERT_TRUE(waitUntil([&] { return count(program->output(), "call Play") > 0; }, 30s, 100ms))
      << program->output();
}

// Brings the controls up with the pointer on the video and right-clicks there: the scene's menu, once it
// shows; fails the test when it does not.
void openContextMenu(ProgramSession& session,
                     programtest::Process& program,
                     const std::string& window,
                     std::optional<std::string>& popup) {
  ASSERT_EQ(movePointer(session, window, 300, 150), 0);
  ASSERT_TRUE(waitUntil([&] { return controlsInk(session, window).shown(); }, 15s, 100ms));
  const auto before = otherInputWindows(session, window);
  ASSERT_EQ(session.run({"xdotool", "click", "3"}), 0);
  popup = newWindow(session, window, before, 10s);
  ASSERT_TRUE(popup) << "no menu opened\n" << program.output();
}

}  // namespace

// The pointer already lies where the window appears: it never enters the scene, yet the controls fade
// and the pointer hides after the rest; a move brings both back.
TEST(PlayerSceneInputProgram, ControlsFadeWhenThePointerRestedOnTheWindowFromTheStart) {
  ProgramSession session;
  // The display starts with its pointer in the middle of the screen, where the window appears (an X
  // server without clients resets, so a pointer moved before the program starts would go back there).
  auto program = session.start({greyInputClip("Rest Clip.mp4")});
  const auto window = session.findWindow("^Rest Clip$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  std::string pointer;
  session.run({"xdotool", "getmouselocation", "--shell"}, &pointer);
  std::smatch x;
  std::smatch y;
  const auto frame = programtest::windowGeometry(session, *window);
  ASSERT_TRUE(frame && std::regex_search(pointer, x, std::regex("X=(\\d+)")) &&
              std::regex_search(pointer, y, std::regex("Y=(\\d+)")));
  ASSERT_TRUE(std::stoi(x[1]) > frame->x && std::stoi(x[1]) < frame->x + frame->width &&
              std::stoi(y[1]) > frame->y + 30 && std::stoi(y[1]) < frame->y + frame->height)
      << "the pointer rests on the video: " << pointer;
  ASSERT_TRUE(waitUntil([&] { return count(program.output(), "call Play") > 0; }, 30s, 100ms))
      << program.output();

  EXPECT_TRUE(waitUntil([&] { return controlsInk(session, *window).hidden(); }, 15s, 100ms))
      << "title " << controlsInk(session, *window).title << ", control bar "
      << controlsInk(session, *window).controlBar;
  // The display's own cursor image, not the program's idea of it: GTK had never seen this pointer.
  EXPECT_TRUE(waitUntil([&] { return session.pointerIsBlank() == std::optional<bool>(true); }, 5s, 100ms));

  ASSERT_EQ(movePointer(session, *window, 420, 260), 0);
  EXPECT_TRUE(waitUntil([&] { return controlsInk(session, *window).shown(); }, 15s, 100ms));
  EXPECT_EQ(session.pointerIsBlank(), std::optional<bool>(false));
  quitInputProgram(session, program);
}

// A right click opens the scene's menu; its Playback submenu's Speed Up row makes the engine play faster.
// Then, with the pointer at rest, the controls and the pointer go after 5 s and come back on a move.
TEST(PlayerSceneInputProgram, TheContextMenuActsAndTheControlsFadeAfterwards) {
  ProgramSession session;
  std::optional<programtest::Process> started;
  std::optional<std::string> window;
  ASSERT_NO_FATAL_FAILURE(startPlaying(session, "Menu Clip", started, window));
  programtest::Process& program = *started;
  std::optional<std::string> popup;
  ASSERT_NO_FATAL_FAILURE(openContextMenu(session, program, *window, popup));
  std::this_thread::sleep_for(300ms);  // drawn once mapped
  const auto where = programtest::windowGeometry(session, *popup);
  ASSERT_TRUE(where);
  // Show in the file manager, Enter FullScreen, Pin Window, Playback, ...
  auto rows = menuRows(session, *popup);
  ASSERT_GE(rows.size(), 4u);
  const auto click = [&](int y) {
    return session.run({"xdotool", "mousemove", std::to_string(where->x + where->width / 2),
                        std::to_string(where->y + y), "click", "1"});
  };
  const auto withTop = otherInputWindows(session, *window);
  ASSERT_EQ(click(rows[3]), 0);
  // The Playback submenu opens beside its row in a popup of its own: the three play modes, the speed,
  // Faster, Slower, ...
  const auto playback = newWindow(session, *window, withTop, 5s);
  ASSERT_TRUE(playback) << "Playback opened no submenu";
  std::vector<int> submenu;
  ASSERT_TRUE(waitUntil(
      [&] {
        submenu = menuRows(session, *playback);
        return submenu.size() >= 7;
      },
      5s, 100ms));
  const auto inSubmenu = programtest::windowGeometry(session, *playback);
  ASSERT_TRUE(inSubmenu);
  // One step faster than the speed now (an entry played before in this home keeps its speed).
  const auto speedsBefore = loggedNumbers(program.output(), "SetSpeedRate =");
  const double speedBefore = speedsBefore.empty() ? 1.0 : speedsBefore.back();
  ASSERT_EQ(session.run({"xdotool", "mousemove", std::to_string(inSubmenu->x + inSubmenu->width / 2),
                         std::to_string(inSubmenu->y + submenu[4]), "click", "1"}),
            0);
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto speeds = loggedNumbers(program.output(), "SetSpeedRate =");
        return speeds.size() > speedsBefore.size() && std::abs(speeds.back() - (speedBefore + 0.1)) < 0.001;
      },
      5s, 100ms))
      << program.output();
  EXPECT_TRUE(waitUntil([&] { return !otherInputWindows(session, *window).contains(*popup); }, 5s, 100ms))
      << "the menu closed";

  // No input from here: the controls are up for the first seconds, then fade, and the pointer hides.
  const auto rested = std::chrono::steady_clock::now();
  ASSERT_EQ(movePointer(session, *window, 320, 160), 0);
  EXPECT_TRUE(controlsInk(session, *window).shown());
  EXPECT_TRUE(waitUntil([&] { return controlsInk(session, *window).hidden(); }, 15s, 100ms));
  EXPECT_GE(std::chrono::steady_clock::now() - rested, 4s) << "the controls went before the rest";
  EXPECT_EQ(session.pointerIsBlank(), std::optional<bool>(true));

  ASSERT_EQ(movePointer(session, *window, 340, 170), 0);
  EXPECT_TRUE(waitUntil([&] { return controlsInk(session, *window).shown(); }, 15s, 100ms));
  EXPECT_EQ(session.pointerIsBlank(), std::optional<bool>(false));
  quitInputProgram(session, program);
}

// Wheel notches over the video: each notch steps the volume as Up and Down do (four down from 100 end at
// 80; they gave 97), up raises it, sideways seeks.
TEST(PlayerSceneInputProgram, ScrollingOverTheVideoChangesTheVolumeAndSeeks) {
  ProgramSession session;
  std::optional<programtest::Process> started;
  std::optional<std::string> window;
  ASSERT_NO_FATAL_FAILURE(startPlaying(session, "Scroll Clip", started, window));
  programtest::Process& program = *started;
  ASSERT_EQ(movePointer(session, *window, 480, 150), 0);

  const auto notches = [&](const std::string& button, int times) {
    return session.run({"xdotool", "click", "--repeat", std::to_string(times), "--delay", "60", button});
  };
  std::vector<double> volumes;
  ASSERT_EQ(notches("5", 4), 0);  // down, from the fresh profile's 100
  EXPECT_TRUE(waitUntil(
      [&] {
        volumes = loggedNumbers(program.output(), "SetVolume =");
        return volumes.size() >= 4;
      },
      5s, 100ms))
      << program.output();
  EXPECT_EQ(volumes, (std::vector<double>{95, 90, 85, 80}));

  ASSERT_EQ(notches("4", 10), 0);  // up
  EXPECT_TRUE(waitUntil(
      [&] {
        volumes = loggedNumbers(program.output(), "SetVolume =");
        return volumes.size() >= 6 && volumes.back() > 80;
      },
      5s, 100ms))
      << program.output();
  const std::size_t raised = volumes.size();
  const double loudest = volumes.empty() ? 0 : volumes.back();
  ASSERT_EQ(notches("5", 10), 0);  // down
  EXPECT_TRUE(waitUntil(
      [&] {
        volumes = loggedNumbers(program.output(), "SetVolume =");
        return volumes.size() > raised && volumes.back() < loudest;
      },
      5s, 100ms))
      << program.output();

  ASSERT_EQ(notches("7", 20), 0);  // right: forward
  std::vector<double> seeks;
  EXPECT_TRUE(waitUntil(
      [&] {
        seeks = loggedNumbers(program.output(), "call Seek.<time:");
        return !seeks.empty();
      },
      5s, 100ms))
      << program.output();
  quitInputProgram(session, program);
}

// The pointer leaving the window takes the controls away at once, long before the rest would; coming
// back brings them again.
TEST(PlayerSceneInputProgram, TheControlsGoWhenThePointerLeavesTheWindow) {
  ProgramSession session;
  std::optional<programtest::Process> started;
  std::optional<std::string> window;
  ASSERT_NO_FATAL_FAILURE(startPlaying(session, "Leave Clip", started, window));
  programtest::Process& program = *started;
  const auto frame = programtest::windowGeometry(session, *window);
  ASSERT_TRUE(frame);
  std::string display;
  ASSERT_EQ(session.run({"xdotool", "getdisplaygeometry"}, &display), 0);
  int screenWidth = 0;
  int screenHeight = 0;
  ASSERT_EQ(std::sscanf(display.c_str(), "%d %d", &screenWidth, &screenHeight), 2) << display;
  // A corner of the screen clear of the window and its frame.
  constexpr int kClear = 40;
  std::optional<std::pair<int, int>> outside;
  for (const auto& [x, y] : std::array<std::pair<int, int>, 4>{
           {{2, 2}, {screenWidth - 3, screenHeight - 3}, {2, screenHeight - 3}, {screenWidth - 3, 2}}}) {
    if (x < frame->x - kClear || x > frame->x + frame->width + kClear || y < frame->y - kClear ||
        y > frame->y + frame->height + kClear) {
      outside = {x, y};
      break;
    }
  }
  ASSERT_TRUE(outside) << "the window covers the screen: " << display;

  ASSERT_EQ(movePointer(session, *window, 300, 150), 0);
  ASSERT_TRUE(waitUntil([&] { return controlsInk(session, *window).shown(); }, 15s, 100ms));
  ASSERT_EQ(movePointer(session, *window, 320, 160), 0);  // the rest starts again here
  const auto left = std::chrono::steady_clock::now();
  ASSERT_EQ(
      session.run({"xdotool", "mousemove", std::to_string(outside->first), std::to_string(outside->second)}),
      0);
  // The title bar fades first (1 s), then the control bar (1 s); the rest alone would start at 5 s.
  EXPECT_TRUE(waitUntil([&] { return controlsInk(session, *window).title == 0; }, 1500ms, 50ms))
      << "title " << controlsInk(session, *window).title;
  EXPECT_TRUE(waitUntil([&] { return controlsInk(session, *window).hidden(); }, 4s, 50ms));
  EXPECT_LT(std::chrono::steady_clock::now() - left, 4500ms) << "the controls went only after the rest";

  ASSERT_EQ(movePointer(session, *window, 340, 170), 0);
  EXPECT_TRUE(waitUntil([&] { return controlsInk(session, *window).shown(); }, 5s, 100ms));
  quitInputProgram(session, program);
}

// The right-click menu takes the pointer while it is up (the content sees it leave for the menu), but the
// pointer has not left the window: the controls stay while it rests where it opened the menu.
TEST(PlayerSceneInputProgram, TheControlsStayWhileTheRightClickMenuIsUp) {
  ProgramSession session;
  std::optional<programtest::Process> started;
  std::optional<std::string> window;
  ASSERT_NO_FATAL_FAILURE(startPlaying(session, "Menu Stay Clip", started, window));
  programtest::Process& program = *started;
  std::optional<std::string> popup;
  ASSERT_NO_FATAL_FAILURE(openContextMenu(session, program, *window, popup));
  // Watched well past the 0.1 s an exit waits and into the second the title bar takes to fade (the menu
  // lies below the title bar, which is what is read).
  EXPECT_FALSE(waitUntil([&] { return controlsInk(session, *window).title < 200; }, 1500ms, 50ms))
      << "title " << controlsInk(session, *window).title;
  EXPECT_TRUE(otherInputWindows(session, *window).contains(*popup)) << "the menu is still up";

  ASSERT_EQ(session.run({"xdotool", "key", "Escape"}), 0);
  EXPECT_TRUE(waitUntil([&] { return !otherInputWindows(session, *window).contains(*popup); }, 5s, 100ms));
  quitInputProgram(session, program);
}

// Once a menu of the menu bar has closed, the player answers the pointer and the keys at once: the controls
// fade after the rest and a move brings them back, and Control+I opens the media information. GTK left
// the keyboard focus on the bar (the player's keys went nowhere), and without a window manager the
// keyboard itself fell to the desktop's root until a click.
TEST(PlayerSceneInputProgram, AfterAMenuClosesMovesAndKeysReachThePlayer) {
  for (const bool managed : {false, true}) {
    SCOPED_TRACE(managed ? "with a window manager" : "without a window manager");
    ProgramSession session;
    if (managed) {
      ASSERT_TRUE(session.startWindowManager());
    }
    std::optional<programtest::Process> program;
    std::optional<std::string> window;
    startPlaying(session, managed ? "Menu Closed Managed" : "Menu Closed", program, window);
    ASSERT_FALSE(HasFatalFailure());
    // The application's menu, first in the bar along the window's top.
    const auto before = otherInputWindows(session, *window);
    ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "40", "16", "click", "1"}), 0);
    const auto popup = newWindow(session, *window, before, 10s);
    ASSERT_TRUE(popup) << "no menu opened\n" << program->output();
    ASSERT_EQ(session.run({"xdotool", "key", "Escape"}), 0);
    ASSERT_TRUE(waitUntil([&] { return !otherInputWindows(session, *window).contains(*popup); }, 10s, 100ms))
        << "the menu stayed";

    ASSERT_EQ(movePointer(session, *window, 320, 170), 0);
    EXPECT_TRUE(waitUntil([&] { return controlsInk(session, *window).hidden(); }, 20s, 200ms))
        << "the controls never faded after the menu";
    ASSERT_EQ(movePointer(session, *window, 340, 180), 0);
    EXPECT_TRUE(waitUntil([&] { return controlsInk(session, *window).shown(); }, 10s, 100ms))
        << "a move did not bring the controls back";

    ASSERT_EQ(session.run({"xdotool", "key", "ctrl+i"}), 0);
    EXPECT_TRUE(session.findWindow("^Media Information$", 10s)) << "Control+I did nothing\n"
                                                                << program->output();
    quitInputProgram(session, *program);
  }
}

// Without a compositor (this display has none, with or without a window manager) a window's transparent
// pixels show black: the menu is drawn square, to its edges, with no black corners or margins around it.
TEST(PlayerSceneInputProgram, TheRightClickMenuHasNoBlackCornersWithoutACompositor) {
  ProgramSession session;
  ASSERT_TRUE(session.startWindowManager());
  std::optional<programtest::Process> program;
  std::optional<std::string> window;
  startPlaying(session, "Square Menu", program, window);
  ASSERT_FALSE(HasFatalFailure());
  std::optional<std::string> popup;
  openContextMenu(session, *program, *window, popup);
  ASSERT_FALSE(HasFatalFailure());
  const auto shot = session.screenshot(*popup);
  ASSERT_TRUE(shot);
  long black = 0;
  for (int y = 0; y < shot->height(); ++y) {
    for (int x = 0; x < shot->width(); ++x) {
      // The band along the edges, inside the menu's one-pixel border.
      const bool inside = x >= 2 && y >= 2 && x < shot->width() - 2 && y < shot->height() - 2;
      const bool edge = inside && (x < 12 || y < 12 || x >= shot->width() - 12 || y >= shot->height() - 12);
      black += edge && luma(shot->pixelAt(x, y)) < 24 ? 1 : 0;
    }
  }
  EXPECT_EQ(black, 0) << "black pixels along the menu's edges";
  quitInputProgram(session, *program);
}
