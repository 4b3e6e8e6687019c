// The player window as a user meets it: the keys stay with the player while the screenshot preview shows,
// the preferences open over the player however soon they are asked for, and the other windows and panels
// of the player window behave on a desktop with a window manager and on one without.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KVPPlatform/PlaylistManager/PlayAttributes.h"
#include "KivoPlayerMac/tests/ProgramSession.h"
#include "tests/support/MediaClip.h"

using namespace std::chrono_literals;
using programtest::count;
using programtest::ProgramSession;
using programtest::waitUntil;
using programtest::windowGeometry;

namespace {

// Moving colour bars, a minute long.
std::string clip(const std::string& name) {
  const auto folder = programtest::mediaFolder("window-tour-program-tests");
  const auto path = folder / name;
  return testsupport::makeClip(path, {.picture = "testsrc2=size=320x240", .seconds = 60, .fast = true});
}

// Where the window itself lies on the screen (xdotool adds a window manager's frame to the position).
std::optional<programtest::WindowGeometry> placeOnScreen(ProgramSession& session, const std::string& window) {
  std::string output;
  if (session.run({"xwininfo", "-id", window}, &output) != 0) {
    return std::nullopt;
  }
  programtest::WindowGeometry g;
  std::smatch m;
  for (auto [key, field] : {std::pair{"Absolute upper-left X", &g.x}, {"Absolute upper-left Y", &g.y},
                            {"Width", &g.width}, {"Height", &g.height}}) {
    if (!std::regex_search(output, m, std::regex(std::string(key) + ": *(-?\\d+)"))) {
      return std::nullopt;
    }
    *field = std::stoi(m[1]);
  }
  return g;
}

// The window that has the keyboard, as the window manager says.
std::optional<std::string> activeWindow(ProgramSession& session) {
  std::string output;
  if (session.run({"xdotool", "getactivewindow"}, &output) != 0) {
    return std::nullopt;
  }
  while (!output.empty() && (output.back() == '\n' || output.back() == '\r')) {
    output.pop_back();
  }
  return output;
}

}  // namespace

// A screenshot's preview comes up at the top right while the user goes on working in the player: it must
// not take the keyboard, or space and the arrows stop acting until the player is clicked again. With a
// window manager, which focuses new windows unless they ask otherwise.
TEST(ProgramWindowTour, TheScreenshotPreviewLeavesTheKeysWithThePlayer) {
  ProgramSession session;
  ASSERT_TRUE(session.startWindowManager());
  auto program = session.start({clip("Preview Keys Clip.mp4")});
  const auto window = session.findWindow("^Preview Keys Clip$");
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(programtest::videoSettles(session, *window, /*still=*/false, 30s)) << program.output();
  ASSERT_EQ(session.run({"xdotool", "windowactivate", "--sync", *window}), 0);

  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "500", "200", "key", "ctrl+shift+s"}),
            0);
  ASSERT_TRUE(waitUntil([&] { return windowsOf(session, program.pid()).size() == 2; }, 15s, 100ms))
      << "no preview\n"
      << program.output();
  // The window manager maps the preview and decides on its focus within a moment.
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(activeWindow(session), *window) << "the preview took the keyboard";

  ASSERT_EQ(session.run({"xdotool", "key", "space"}), 0);
  EXPECT_TRUE(waitUntil([&] { return count(program.output(), "call Pause") == 1; }, 10s, 100ms))
      << "space did not pause while the preview showed\n"
      << program.output();
  ASSERT_EQ(windowsOf(session, program.pid()).size(), 2u) << "the preview went before the key was tried";

  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited) << program.output();
}

// The preferences open centred over the player's window, also when asked for the moment that window
// appears (before the desktop has laid it out, when its content measured 0 x 0 at its corner and the
// preferences went almost wholly off the screen). No window manager: the program's place stands.
TEST(ProgramWindowTour, ThePreferencesOpenCentredOverThePlayerAsSoonAsItShows) {
  ProgramSession session;
  auto program = session.start({clip("Centre Clip.mp4")});
  const auto window = session.findWindow("^Centre Clip$");
  ASSERT_TRUE(window) << program.output();
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "300", "200", "key", "ctrl+comma"}), 0);
  const auto preferences = session.findWindow("^General$", 30s);
  ASSERT_TRUE(preferences) << program.output();
  const auto player = windowGeometry(session, *window);
  const auto place = windowGeometry(session, *preferences);
  ASSERT_TRUE(player && place);
  // Centred over the content, which lies below the menu bar: within a menu bar's height of the middle.
  EXPECT_NEAR(place->x + place->width / 2, player->x + player->width / 2, 4) << place->x;
  EXPECT_NEAR(place->y + place->height / 2, player->y + player->height / 2, 30) << place->y;
  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited) << program.output();
}

// The preferences and the media information stand over the player alike with and without a window
// manager: its frame lies outside the windows. Under one they once stood 20 px lower, moved before the
// manager framed them and before the preferences' band was laid out.
TEST(ProgramWindowTour, DialogsStandOverThePlayerAlikeWithAndWithoutAWindowManager) {
  struct Dialog {
    const char* keys;
    const char* title;
  };
  const Dialog dialogs[] = {{"ctrl+comma", "^General$"}, {"ctrl+i", "^Media Information$"}};
  std::vector<std::pair<int, int>> offsets[2];
  for (const bool withManager : {false, true}) {
    SCOPED_TRACE(withManager ? "with a window manager" : "without a window manager");
    ProgramSession session;
    if (withManager) {
      ASSERT_TRUE(session.startWindowManager());
    }
    auto program = session.start({clip("Alike Clip.mp4")});
    const auto window = session.findWindow("^Alike Clip$");
    ASSERT_TRUE(window) << program.output();
    ASSERT_TRUE(programtest::videoSettles(session, *window, /*still=*/false, 30s)) << program.output();
    for (const Dialog& dialog : dialogs) {
      SCOPED_TRACE(dialog.title);
      ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "300", "200", "key", dialog.keys}), 0);
      const auto shown = session.findWindow(dialog.title, 30s);
      ASSERT_TRUE(shown) << program.output();
      // The window manager moves a new window to its place after mapping it: the place once it settled.
      std::pair<int, int> offset;
      std::optional<std::pair<int, int>> previous;
      ASSERT_TRUE(waitUntil(
          [&] {
            const auto player = placeOnScreen(session, *window);
            const auto place = placeOnScreen(session, *shown);
            if (!player || !place) {
              return false;
            }
            offset = {place->x + place->width / 2 - (player->x + player->width / 2),
                      place->y + place->height / 2 - (player->y + player->height / 2)};
            const bool settled = previous == offset;
            previous = offset;
            return settled;
          },
          10s, 500ms));
      offsets[withManager].push_back(offset);
      ASSERT_EQ(session.run({"xdotool", "windowclose", *shown}), 0);
      ASSERT_TRUE(waitUntil([&] { return !session.findWindow(dialog.title, 0s); }, 10s, 100ms));
    }
    ASSERT_TRUE(session.sendQuit());
    EXPECT_TRUE(program.wait(20s).exited) << program.output();
  }
  ASSERT_EQ(offsets[0].size(), offsets[1].size());
  for (std::size_t i = 0; i < offsets[0].size(); ++i) {
    SCOPED_TRACE(dialogs[i].title);
    EXPECT_NEAR(offsets[1][i].first, offsets[0][i].first, 1);
    EXPECT_NEAR(offsets[1][i].second, offsets[0][i].second, 1);
  }
}

// A quick click on the picture pauses and the next one plays again. The desktop stamps a press and a
// release made within one millisecond (a quick click, a tap) alike, and such clicks did nothing.
TEST(ProgramWindowTour, AQuickClickOnThePicturePausesAndTheNextPlaysAgain) {
  ProgramSession session;
  auto program = session.start({clip("Quick Click Clip.mp4")});
  const auto window = session.findWindow("^Quick Click Clip$");
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(programtest::videoSettles(session, *window, /*still=*/false, 30s)) << program.output();
  const auto size = session.windowSize(*window);
  ASSERT_TRUE(size);
  const auto click = [&] {
    return session.run({"xdotool", "mousemove", "--window", *window, std::to_string(size->first / 2),
                        std::to_string(size->second / 3), "click", "1"});
  };
  ASSERT_EQ(click(), 0);
  EXPECT_TRUE(waitUntil([&] { return count(program.output(), "call Pause") == 1; }, 10s, 100ms))
      << program.output();
  const std::size_t plays = count(program.output(), "call Play\n");
  // Past the double-click interval, so that the second click is one of its own.
  std::this_thread::sleep_for(1s);
  ASSERT_EQ(click(), 0);
  EXPECT_TRUE(waitUntil([&] { return count(program.output(), "call Play\n") == plays + 1; }, 10s, 100ms))
      << program.output();
  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited) << program.output();
}

namespace {

// The window manager's state of a window (_NET_WM_STATE), as xprop prints it.
std::string windowManagerState(ProgramSession& session, const std::string& window) {
  std::string output;
  session.run({"xprop", "-id", window, "_NET_WM_STATE"}, &output);
  return output;
}

// The managed windows from the bottom of the stack to its top, as the window manager lists them.
std::vector<unsigned long> stackingOrder(ProgramSession& session) {
  std::string output;
  session.run({"xprop", "-root", "_NET_CLIENT_LIST_STACKING"}, &output);
  std::vector<unsigned long> windows;
  const std::regex id("0x[0-9a-fA-F]+");
  for (auto it = std::sregex_iterator(output.begin(), output.end(), id); it != std::sregex_iterator(); ++it) {
    windows.push_back(std::stoul(it->str(), nullptr, 16));
  }
  return windows;
}

// Where a window stands in the stack (higher is nearer the top); -1 when it is not listed.
long stackPosition(ProgramSession& session, const std::string& window) {
  const auto order = stackingOrder(session);
  const auto found = std::find(order.begin(), order.end(), std::stoul(window));
  return found == order.end() ? -1 : static_cast<long>(found - order.begin());
}

}  // namespace

// Closing the player's window ends the program as the quit command does: nothing is left running without
// a window (holding the single-instance name), and the playing entry keeps its position for the next start.
// The close comes from the window manager (Alt+F4), as from the desktop's own close.
TEST(ProgramWindowTour, ClosingTheMainWindowQuitsAndKeepsThePosition) {
  ProgramSession session;
  ASSERT_TRUE(session.startWindowManager());
  auto program = session.start({clip("Close Quits Clip.mp4")});
  const auto window = session.findWindow("^Close Quits Clip$");
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(programtest::videoSettles(session, *window, /*still=*/false, 30s)) << program.output();
  // Played for a few seconds, less than the 10 s after which the position is saved while playing anyway.
  std::this_thread::sleep_for(3s);
  ASSERT_EQ(session.run({"xdotool", "windowactivate", "--sync", *window, "key", "alt+F4"}), 0);
  const auto exit = program.wait(20s);
  ASSERT_TRUE(exit.exited) << "still running without its window\n" << program.output();
  EXPECT_EQ(exit.status, 0);
  const auto playlist = programtest::savedPlaylist();
  ASSERT_TRUE(playlist);
  ASSERT_EQ(playlist->count(), 1u);
  const double kept = PlayAttributes::progress(*playlist->allItems()[0]);
  EXPECT_GT(kept, 2000);
  EXPECT_LT(kept, 60000);
}

// Keep on Top (Control+T) asks the window manager to keep the player above other windows: a window that
// opens afterwards stays below it; Control+T again lets it go.
TEST(ProgramWindowTour, KeepOnTopKeepsThePlayerAboveAWindowOpenedLater) {
  ProgramSession session;
  ASSERT_TRUE(session.startWindowManager());
  auto program = session.start({clip("Pin Clip.mp4")});
  const auto window = session.findWindow("^Pin Clip$");
  ASSERT_TRUE(window) << program.output();
  ASSERT_EQ(session.run({"xdotool", "windowactivate", "--sync", *window, "key", "ctrl+t"}), 0);
  EXPECT_TRUE(waitUntil(
      [&] { return count(windowManagerState(session, *window), "_NET_WM_STATE_ABOVE") == 1; }, 10s, 100ms))
      << windowManagerState(session, *window) << program.output();

  auto other = session.startCommand({"xclock"});
  const auto clock = session.findWindow("^xclock$", 30s);
  ASSERT_TRUE(clock);
  EXPECT_TRUE(waitUntil([&] { return stackPosition(session, *clock) >= 0; }, 10s, 100ms));
  EXPECT_GT(stackPosition(session, *window), stackPosition(session, *clock))
      << "the new window covers the player";

  ASSERT_EQ(session.run({"xdotool", "windowactivate", "--sync", *window, "key", "ctrl+t"}), 0);
  EXPECT_TRUE(waitUntil(
      [&] { return count(windowManagerState(session, *window), "_NET_WM_STATE_ABOVE") == 0; }, 10s, 100ms))
      << windowManagerState(session, *window);
  other.kill(SIGTERM);
  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited) << program.output();
}

// Without a window manager nothing can keep a window above the others: the pin is refused and says so,
// rather than showing a pin that does nothing.
TEST(ProgramWindowTour, KeepOnTopWithoutAWindowManagerIsRefusedHonestly) {
  ProgramSession session;
  auto program = session.start({clip("Pin Refused Clip.mp4")});
  const auto window = session.findWindow("^Pin Refused Clip$");
  ASSERT_TRUE(window) << program.output();
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "300", "200", "key", "ctrl+t"}), 0);
  EXPECT_TRUE(waitUntil([&] { return count(program.output(), "keep on top refused") == 1; }, 10s, 100ms))
      << program.output();
  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited) << program.output();
}

// The player's window draws its own title area: the window manager frames it with no title bar of its own
// (there were two), a drag on the player's title bar moves the window through the window manager, and the
// window's own close button ends the program as the desktop's close does.
TEST(ProgramWindowTour, TheWindowsOwnTitleAreaMovesItAndItsCloseButtonQuits) {
  ProgramSession session;
  ASSERT_TRUE(session.startWindowManager());
  auto program = session.start({clip("Own Title Clip.mp4")});
  const auto window = session.findWindow("^Own Title Clip$");
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(programtest::videoSettles(session, *window, /*still=*/false, 30s)) << program.output();
  std::string extents;
  session.run({"xprop", "-id", *window, "_NET_FRAME_EXTENTS"}, &extents);
  EXPECT_NE(extents.find("= 0, 0, 0, 0"), std::string::npos) << "the window manager frames it: " << extents;

  // The title bar lies below the menu bar, along the top of the picture.
  const auto before = windowGeometry(session, *window);
  ASSERT_TRUE(before);
  ASSERT_EQ(session.run({"xdotool",
                         "mousemove",
                         "--window",
                         *window,
                         "500",
                         "300",
                         "sleep",
                         "0.5",
                         "mousemove",
                         "--window",
                         *window,
                         "400",
                         "48",
                         "mousedown",
                         "1",
                         "mousemove_relative",
                         "20",
                         "10",
                         "sleep",
                         "0.2",
                         "mousemove_relative",
                         "100",
                         "50",
                         "sleep",
                         "0.3",
                         "mouseup",
                         "1"}),
            0);
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto after = windowGeometry(session, *window);
        return after && after->x > before->x + 60 && after->y > before->y + 30;
      },
      10s, 100ms))
      << "the window did not move";

  // The close button is the first of the window's buttons at the title bar's left end, shown with the
  // controls.
  ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "500", "300", "sleep", "1", "mousemove",
                         "--window", *window, "24", "48", "sleep", "0.3", "click", "1"}),
            0);
  const auto exit = program.wait(20s);
  ASSERT_TRUE(exit.exited) << "the close button did not end the program\n" << program.output();
  EXPECT_EQ(exit.status, 0);
  EXPECT_TRUE(programtest::savedPlaylist());
}

// A window destroyed by another program (the desktop's kill, `xdotool windowclose`) closes as on a close
// request: the preferences destroyed again and again leave the program running, and they open again each
// time; the player's window destroyed ends the program as its close does. GDK aborted when it met a window
// destroyed under its renderer, or ended the program on the X errors of requests already on their way.
// With a window manager and without one.
TEST(ProgramWindowTour, WindowsDestroyedByTheDesktopCloseAndTheProgramCarriesOn) {
  for (const bool withManager : {true, false}) {
    SCOPED_TRACE(withManager ? "with a window manager" : "without a window manager");
    ProgramSession session;
    if (withManager) {
      ASSERT_TRUE(session.startWindowManager());
    }
    auto program = session.start({clip("Destroyed Window Clip.mp4")});
    const auto window = session.findWindow("^Destroyed Window Clip$");
    ASSERT_TRUE(window) << program.output();
    for (int round = 0; round < 4; ++round) {
      SCOPED_TRACE("round " + std::to_string(round));
      ASSERT_EQ(session.run({"xdotool", "mousemove", "--window", *window, "300", "200", "key", "ctrl+comma"}),
                0);
      const auto preferences = session.findWindow("^General$", 30s);
      ASSERT_TRUE(preferences) << program.output();
      ASSERT_EQ(session.run({"xdotool", "windowclose", *preferences}), 0);
      EXPECT_TRUE(waitUntil([&] { return !session.findWindow("^General$", 0s); }, 10s, 100ms));
      // Long enough for the renderer's next frames and the errors of the requests on the gone window.
      std::this_thread::sleep_for(1s);
      ASSERT_TRUE(program.isRunning()) << program.output();
    }
    ASSERT_EQ(session.run({"xdotool", "windowclose", *window}), 0);
    const auto exit = program.wait(20s);
    ASSERT_TRUE(exit.exited) << "still running without its window\n" << program.output();
    EXPECT_EQ(exit.status, 0) << program.output();
  }
}

// The media information window moves by its background: a drag from an empty stretch of it (no control
// under the press) moves the window through the window manager, as its title bar would.
TEST(ProgramWindowTour, ADragOnTheMediaInformationBackgroundMovesTheWindow) {
  ProgramSession session;
  ASSERT_TRUE(session.startWindowManager());
  auto program = session.start({clip("Background Move Clip.mp4")});
  const auto window = session.findWindow("^Background Move Clip$");
  ASSERT_TRUE(window) << program.output();
  // The information's menu item (and with it Control+I) is enabled once the clip plays.
  ASSERT_TRUE(programtest::videoSettles(session, *window, /*still=*/false, 30s)) << program.output();
  ASSERT_EQ(session.run({"xdotool", "windowactivate", "--sync", *window, "key", "ctrl+i"}), 0);
  const auto information = session.findWindow("^Media Information$", 30s);
  ASSERT_TRUE(information) << program.output();
  // Where the window manager placed it.
  const auto before = programtest::settledGeometry(session, *information, 5s);
  ASSERT_TRUE(before);
  // Right of the location's line, above "More Information": no view takes a press there.
  ASSERT_EQ(session.run({"xdotool",    "mousemove", "--window",
                         *information, "350",       "200",
                         "mousedown",  "1",         "mousemove_relative",
                         "--sync",     "20",        "20",
                         "sleep",      "0.3",       "mousemove_relative",
                         "--sync",     "40",        "30",
                         "sleep",      "0.3",       "mouseup",
                         "1"}),
            0);
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto after = windowGeometry(session, *information);
        return after && std::abs(after->x - before->x - 60) <= 4 && std::abs(after->y - before->y - 50) <= 4;
      },
      10s, 100ms))
      << "the window stayed at " << before->x << "," << before->y;
  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited) << program.output();
}

// A pinch on the window scales its frame, the content area, evenly from its size when the pinch began and
// keeps its centre; pinched out far, the window as shown (menu bar and the frame GTK draws included) stops
// at the screen's size. A virtual display has no touchpad to make one: the program's test switch hands it
// to the window's host as the desktop's zoom gesture does. No window manager: the program's place stands.
// Each pinch starts where the one before left the window, so a frame read back wrong shows as a drift.
TEST(ProgramWindowTour, APinchScalesTheWindowEvenlyAboutItsCentreUpToTheScreen) {
  setenv("PLAYER_TEST_PINCH", "1", 1);
  ProgramSession session;
  auto program = session.start({});
  unsetenv("PLAYER_TEST_PINCH");
  const auto window = session.findWindow("^KivoPlayer$");
  ASSERT_TRUE(window) << program.output();

  // The spreads of one pinch, by the program's action over the session bus.
  auto pinch = [&](const std::string& scales) {
    return session.run({"gdbus", "call", "--session", "--dest", "com.wexmoor.kivoplayermac", "--object-path",
                        "/com/wexmoor/kivoplayermac", "--method", "org.gtk.Actions.Activate", "test-pinch",
                        "[<@ad [" + scales + "]>]", "{}"}) == 0;
  };
  // The window's place once it reports the same one twice.
  auto settled = [&] {
    std::optional<programtest::WindowGeometry> previous;
    std::optional<programtest::WindowGeometry> now;
    waitUntil(
        [&] {
          previous = now;
          now = windowGeometry(session, *window);
          return now && previous && now->x == previous->x && now->y == previous->y &&
                 now->width == previous->width && now->height == previous->height;
        },
        20s, 300ms);
    return now;
  };
  const auto shown = settled();
  ASSERT_TRUE(shown);
  // The welcome page opens the window at its content size of 980 x 552; the rest of the X window (menu
  // bar, frame) stays the same at any size, with the content at the bottom, centred across.
  const int aroundWidth = shown->width - 980;
  const int aroundHeight = shown->height - 552;
  ASSERT_GE(aroundWidth, 0);
  ASSERT_GE(aroundHeight, 0);
  struct Area {
    double x, y, width, height;
    double midX() const { return x + width / 2; }
    double midY() const { return y + height / 2; }
  };
  auto content = [&](const programtest::WindowGeometry& g) {
    return Area{g.x + aroundWidth / 2.0, g.y + aroundHeight - aroundWidth / 2.0, double(g.width - aroundWidth),
                double(g.height - aroundHeight)};
  };
  auto text = [](const std::optional<programtest::WindowGeometry>& g) {
    return g ? std::to_string(g->width) + "x" + std::to_string(g->height) + " at " + std::to_string(g->x) +
                   "," + std::to_string(g->y)
             : std::string("no geometry");
  };
  // Whether the content, pinched from `from`, takes the size (within a pixel or two of rounding) and keeps
  // the centre.
  std::optional<programtest::WindowGeometry> last;
  auto becomes = [&](const programtest::WindowGeometry& from, double scale) {
    const Area start = content(from);
    return waitUntil(
        [&] {
          last = windowGeometry(session, *window);
          if (!last) {
            return false;
          }
          const Area now = content(*last);
          return std::abs(now.width - start.width * scale) <= 2 && std::abs(now.height - start.height * scale) <= 2 &&
                 std::abs(now.midX() - start.midX()) <= 2 && std::abs(now.midY() - start.midY()) <= 2;
        },
        10s, 100ms);
  };

  // Every change of a pinch counts from the size at its start, not from the one before.
  const struct {
    const char* scales;
    double scale;
  } pinches[] = {{"1.25", 1.25}, {"1.1, 1.2", 1.2}, {"0.9, 0.85", 0.85}};
  for (const auto& each : pinches) {
    const auto start = settled();
    ASSERT_TRUE(start);
    ASSERT_TRUE(pinch(each.scales)) << program.output();
    EXPECT_TRUE(becomes(*start, each.scale)) << each.scales << ": " << text(last) << ", from " << text(start);
  }

  // Pinched in past the smallest size: the content stops at its minimum, 980 x 552, as it began.
  auto start = settled();
  ASSERT_TRUE(start);
  ASSERT_TRUE(pinch("0.5, 0.3"));
  EXPECT_TRUE(becomes(*start, 980.0 / content(*start).width)) << text(last) << ", from " << text(start);

  // Pinched out far past the screen: the side that brings the window as shown to the screen's first stops
  // it, both sides scale alike.
  start = settled();
  ASSERT_TRUE(start);
  ASSERT_TRUE(pinch("1.5, 4"));
  const Area from = content(*start);
  const double toScreen = std::min((1600.0 - aroundWidth) / from.width, (1000.0 - aroundHeight) / from.height);
  EXPECT_TRUE(becomes(*start, toScreen)) << text(last) << ", from " << text(start);

  ASSERT_TRUE(session.sendQuit());
  EXPECT_TRUE(program.wait(20s).exited) << program.output();
}
