// What a user meets in the real program, and what the program tests need of their display: a display that
// stays the same server while short-lived clients (xdotool, import, a program that quits before the next
// start) come and go; the screenshot preview as a small window without a title bar; a video turned by its
// own display rotation, and turned again by the user, plays on.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "KivoPlayerMac/tests/ProgramSession.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "tests/support/MediaClip.h"

// Last: Xlib's macros (Bool, None, Status) would rename words of the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using namespace std::chrono_literals;
using programtest::ProgramSession;
using programtest::waitUntil;

namespace {

// Moving colour bars with a tone.
std::string movingClip(const std::string& name) {
  const auto folder = programtest::mediaFolder("tour-program-tests");
  const auto path = folder / name;
  return testsupport::makeClip(path, {.picture = "testsrc2=size=320x240", .tones = {440}, .seconds = 60});
}

// The decorations a window asks of the window manager through its Motif hints: empty when it states
// none (the manager then draws its title bar and borders).
std::optional<long> motifDecorations(const std::string& display, const std::string& window) {
  Display* connection = XOpenDisplay(display.c_str());
  if (!connection) {
    return std::nullopt;
  }
  std::optional<long> decorations;
  const Atom hints = XInternAtom(connection, "_MOTIF_WM_HINTS", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(connection, std::stoul(window), hints, 0, 5, False, AnyPropertyType, &type, &format,
                         &items, &after, &data) == Success &&
      data) {
    const auto* fields = reinterpret_cast<const long*>(data);
    constexpr long kDecorationsField = 1L << 1;
    if (format == 32 && items >= 3 && (fields[0] & kDecorationsField)) {
      decorations = fields[2];
    }
    XFree(data);
  }
  XCloseDisplay(connection);
  return decorations;
}

// Opens the display, reads the root window's mark, writes it when asked, and closes the connection again.
// Answers whether the display could be opened; `found` tells whether the mark stood there.
bool visitDisplay(const std::string& display, bool write, bool* found) {
  Display* connection = XOpenDisplay(display.c_str());
  if (!connection) {
    return false;
  }
  const Atom mark = XInternAtom(connection, "PROGRAM_TEST_MARK", False);
  const Window root = DefaultRootWindow(connection);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  *found = XGetWindowProperty(connection, root, mark, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                              &after, &data) == Success &&
           type == XA_CARDINAL && items == 1;
  if (data) {
    XFree(data);
  }
  if (write) {
    const long value = 1;
    XChangeProperty(connection, root, mark, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&value), 1);
    XSync(connection, False);
  }
  XCloseDisplay(connection);
  return true;
}

// How wide the picture stands in the window, as a share of the window's width: the span from the first to
// the last lit pixel of a row a third of the way down (above the control bar). -1 without a screenshot.
double pictureWidthShare(ProgramSession& session, const std::string& window) {
  const auto shot = session.screenshot(window);
  if (!shot || shot->width() == 0) {
    return -1;
  }
  const int y = shot->height() / 3;
  int first = -1;
  int last = -1;
  // The window's own frame (a few light pixels at each side) is no picture.
  constexpr int kFrame = 8;
  for (int x = kFrame; x < shot->width() - kFrame; ++x) {
    if (programtest::luma(shot->pixelAt(x, y)) > 24) {
      first = first < 0 ? x : first;
      last = x;
    }
  }
  return first < 0 ? 0 : double(last - first + 1) / shot->width();
}

// Where a window stands on the display and how large it is: x, y, width, height.
struct Place {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

std::optional<Place> placeOf(ProgramSession& session, const std::string& window) {
  std::string output;
  if (session.run({"xwininfo", "-id", window}, &output) != 0) {
    return std::nullopt;
  }
  const auto field = [&](const std::string& name) -> std::optional<int> {
    std::smatch match;
    if (!std::regex_search(output, match, std::regex(name + ":\\s+(-?\\d+)"))) {
      return std::nullopt;
    }
    return std::stoi(match[1]);
  };
  const auto x = field("Absolute upper-left X");
  const auto y = field("Absolute upper-left Y");
  const auto width = field("Width");
  const auto height = field("Height");
  if (!x || !y || !width || !height) {
    return std::nullopt;
  }
  return Place{*x, *y, *width, *height};
}

// The first visible window of the program other than `besides`.
std::optional<std::string> otherWindow(ProgramSession& session, pid_t pid, const std::string& besides) {
  std::optional<std::string> found;
  waitUntil(
      [&] {
        for (const std::string& each : windowsOf(session, pid)) {
          if (each != besides) {
            found = each;
          }
        }
        return found.has_value();
      },
      15s, 100ms);
  return found;
}

// The window of the started program, once its video plays.
std::optional<std::string> playingWindow(ProgramSession& session, const std::string& title) {
  const auto window = session.findWindow("^" + title + "$");
  if (!window || !programtest::videoSettles(session, *window, /*still=*/false, 30s)) {
    return std::nullopt;
  }
  return window;
}

}  // namespace

// Each connection below is the display's only client, so each close leaves it without clients. A server
// that resets then drops whoever connects during the reset (the program's start failed with "cannot open a
// display" that way) and forgets the root window's properties, which is what this sees.
TEST(ProgramDisplay, StaysTheSameServerWhileShortClientsComeAndGo) {
  ProgramSession session;
  bool found = false;
  ASSERT_TRUE(visitDisplay(session.display(), true, &found)) << session.display();
  for (int visit = 0; visit < 20; ++visit) {
    ASSERT_TRUE(visitDisplay(session.display(), false, &found)) << "visit " << visit;
    ASSERT_TRUE(found) << "the display was reset before visit " << visit;
  }
}

// A screenshot saved to a file shows its small preview: a window of its own without a title bar or
// borders (not a second titled window beside the player).
TEST(ProgramTour, TheScreenshotPreviewIsAWindowWithoutATitleBar) {
  ProgramSession session;
  auto program = session.start({movingClip("Tour Clip.mp4")});
  const auto window = session.findWindow("^Tour Clip$");
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(programtest::videoSettles(session, *window, /*still=*/false, 30s)) << program.output();

  // The pointer rests over the video (the X server's focus follows it when no window manager runs).
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "500", "200", "key", "ctrl+shift+s"}),
            0);
  std::optional<std::string> preview;
  ASSERT_TRUE(waitUntil(
      [&] {
        for (const std::string& each : windowsOf(session, program.pid())) {
          if (each != *window) {
            preview = each;
          }
        }
        return preview.has_value();
      },
      15s, 100ms))
      << program.output();
  const auto decorations = motifDecorations(session.display(), *preview);
  ASSERT_TRUE(decorations) << "the preview leaves its decorations to the window manager";
  EXPECT_EQ(*decorations, 0);
  const auto size = session.windowSize(*preview);
  ASSERT_TRUE(size);
  EXPECT_LT(size->first, 400);

  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited) << program.output();
}

// A phone video stores its picture sideways with a display rotation; the picture is turned for showing, and
// the user's turns (Picture > Rotate Right) come on top. Both used to bring the program down at the first
// frame in the video renderer.
TEST(ProgramTour, ARotatedVideoPlaysAndTurnsFurther) {
  ProgramSession session;
  const std::string plain = movingClip("Upright Clip.mp4");
  const auto turned = std::filesystem::path(plain).parent_path() / "Turned Clip.mp4";
  if (!std::filesystem::exists(turned)) {
    vxtest::runFFmpeg({"-i", plain, "-c", "copy", "-metadata:s:v:0", "rotate=90", turned.string()});
  }
  auto program = session.start({turned.string()});
  const auto window = session.findWindow("^Turned Clip$");
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(programtest::videoSettles(session, *window, /*still=*/false, 30s)) << program.output();
  EXPECT_TRUE(program.isRunning()) << program.output();
  // Stored 320x240, shown upright as 240x320: a narrow picture in the middle of the wide window.
  double share = 0;
  EXPECT_TRUE(waitUntil(
      [&] {
        share = pictureWidthShare(session, *window);
        return share > 0.2 && share < 0.55;
      },
      10s, 100ms))
      << share;

  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "500", "200", "key", "ctrl+r"}), 0);
  // A quarter turn more: the picture lies wide again and plays on.
  EXPECT_TRUE(waitUntil(
      [&] {
        share = pictureWidthShare(session, *window);
        return share > 0.65;
      },
      10s, 100ms))
      << share << "\n"
      << program.output();
  EXPECT_TRUE(programtest::videoSettles(session, *window, /*still=*/false, 30s)) << program.output();
  EXPECT_TRUE(program.isRunning()) << program.output();

  ASSERT_TRUE(session.sendQuit());
  const auto exit = program.wait(20s);
  EXPECT_TRUE(exit.exited) << program.output();
}

// The screenshot preview floats at the top right of the screen, 20 points in from its edges, and the
// bands its picture leaves (a 4:3 picture in a wider window) are black, not the desktop's white.
TEST(ProgramTour, TheScreenshotPreviewOpensAtTheTopRightWithBlackBands) {
  ProgramSession session;
  auto program = session.start({movingClip("Corner Clip.mp4")});
  const auto window = playingWindow(session, "Corner Clip");
  ASSERT_TRUE(window) << program.output();
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "500", "200", "key", "ctrl+shift+s"}),
            0);
  const auto preview = otherWindow(session, program.pid(), *window);
  ASSERT_TRUE(preview) << program.output();
  const auto place = placeOf(session, *preview);
  ASSERT_TRUE(place);
  EXPECT_NEAR(place->x + place->width, 1600 - 20, 2) << place->x;
  EXPECT_NEAR(place->y, 20, 2);

  // The picture (200 x 150 in the 240 x 150 window) leaves 20-pixel bands at the sides.
  const auto shot = session.screenshot(*preview);
  ASSERT_TRUE(shot);
  for (const int x : {4, shot->width() - 5}) {
    EXPECT_LT(programtest::luma(shot->pixelAt(x, shot->height() / 3)), 40) << "band at x " << x;
  }
  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited) << program.output();
}

// A stopped clip leaves the playlist page, whose translucent ground lies on the window's black, so its
// empty parts are dark (on the desktop's light background they were light grey).
TEST(ProgramTour, ThePlaylistPageIsDark) {
  ProgramSession session;
  auto program = session.start({movingClip("Page Clip.mp4")});
  const auto window = playingWindow(session, "Page Clip");
  ASSERT_TRUE(window) << program.output();
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "500", "200", "key", "ctrl+period"}),
            0);
  // The page comes in place of the playing video and then stands still.
  ASSERT_TRUE(programtest::videoSettles(session, *window, /*still=*/true, 20s)) << program.output();
  // The page's empty upper parts, below the menu bar and away from the list and its buttons, where its
  // gradient is most transparent.
  const auto shot = session.screenshot(*window);
  ASSERT_TRUE(shot);
  for (const int x : {20, shot->width() / 2}) {
    EXPECT_LT(programtest::luma(shot->pixelAt(x, 80)), 40) << "at x " << x << "\n" << program.output();
  }
  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited) << program.output();
}

// In full screen the window covers the monitor with its content alone: the menu bar steps aside, and
// comes back when the window leaves full screen.
TEST(ProgramTour, TheMenuBarHidesInFullScreen) {
  ProgramSession session;
  ASSERT_TRUE(session.startWindowManager());
  auto program = session.start({movingClip("Wide Clip.mp4")});
  const auto window = playingWindow(session, "Wide Clip");
  ASSERT_TRUE(window) << program.output();
  ASSERT_EQ(session.run({"xdotool", "windowactivate", "--sync", *window}), 0);
  const auto before = session.windowSize(*window);
  ASSERT_TRUE(before);
  // The menu bar's light strip along the top left (the 4:3 video leaves black margins at the sides).
  const auto topLeftLuma = [&] {
    const auto shot = session.screenshot(*window);
    return shot ? programtest::luma(shot->pixelAt(8, 8)) : -1;
  };
  ASSERT_GT(topLeftLuma(), 150) << "the menu bar shows in a window";

  ASSERT_EQ(session.run({"xdotool", "key", "ctrl+f"}), 0);
  ASSERT_TRUE(
      waitUntil([&] { return session.windowSize(*window) == std::make_pair(1600, 1000); }, 10s, 100ms))
      << "not full screen";
  EXPECT_TRUE(waitUntil([&] { return topLeftLuma() < 40; }, 10s, 200ms)) << "luma " << topLeftLuma();

  ASSERT_EQ(session.run({"xdotool", "key", "ctrl+f"}), 0);
  ASSERT_TRUE(waitUntil([&] { return session.windowSize(*window) == before; }, 10s, 100ms));
  EXPECT_TRUE(waitUntil([&] { return topLeftLuma() > 150; }, 10s, 200ms)) << "the menu bar came back";
  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited) << program.output();
}
