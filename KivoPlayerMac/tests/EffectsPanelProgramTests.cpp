// The playback-effects panel of the built program as a user meets it: it opens on the control bar's
// setting button as a child of the player window and moves with it, its rows open their pages on a click,
// and the choices made in it (rate, rotation, audio track) reach the engine.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "KivoPlayerMac/tests/ProgramSession.h"
#include "tests/support/MediaClip.h"

using namespace std::chrono_literals;
using programtest::count;
using programtest::ProgramSession;
using programtest::waitUntil;

namespace {

namespace fs = std::filesystem;

using programtest::kStartTimeout;

// A test picture with two audio tracks, long enough to stay playing through a test.
std::string clipWithTwoAudioTracks(const std::string& name) {
  const auto folder = programtest::mediaFolder("effects-panel-tests");
  const auto path = folder / name;
  return testsupport::makeClip(
      path, {.picture = "testsrc2=size=640x360", .tones = {440, 880}, .seconds = 120, .fast = true});
}

using Geometry = programtest::WindowGeometry;

// The program's shown windows other than the player window (the panel has no title to search by).
std::set<std::string> otherWindows(ProgramSession& session, const std::string& window) {
  std::string output;
  session.run({"xdotool", "search", "--onlyvisible", "--class", "."}, &output);
  std::set<std::string> found;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    if (line.empty() || line == window) {
      continue;
    }
    const auto g = programtest::windowGeometry(session, line);
    if (g && g->width > 1 && g->height > 1) {
      found.insert(line);
    }
  }
  return found;
}

int clickAt(ProgramSession& session, const std::string& window, int x, int y) {
  return session.run(
      {"xdotool", "mousemove", "--window", window, std::to_string(x), std::to_string(y), "click", "1"});
}

// Brings the controls up and clicks the setting button until the panel appears; its window id.
std::optional<std::string> openPanel(ProgramSession& session, const std::string& window) {
  const auto frame = programtest::windowGeometry(session, window);
  if (!frame) {
    return std::nullopt;
  }
  // The control bar sits centred at the bottom of the picture: the setting button is the second of its
  // three right-hand buttons.
  const int buttonX = frame->width / 2 + 196;
  const int buttonY = frame->height - 111;
  std::optional<std::string> panel;
  for (int attempt = 0; attempt < 5 && !panel; ++attempt) {
    session.run({"xdotool", "mousemove", "--window", window, std::to_string(frame->width / 2 - 60),
                 std::to_string(frame->height / 2)});
    session.run(
        {"xdotool", "mousemove", "--window", window, std::to_string(buttonX), std::to_string(buttonY)});
    waitUntil([] { return false; }, 400ms);  // the controls fade in
    clickAt(session, window, buttonX, buttonY);
    waitUntil(
        [&] {
          const auto others = otherWindows(session, window);
          if (!others.empty()) {
            panel = *others.begin();
          }
          return panel.has_value();
        },
        3s, 100ms);
  }
  return panel;
}

bool hasSize(ProgramSession& session, const std::string& window, int width, int height) {
  const auto g = programtest::windowGeometry(session, window);
  return g && g->width == width && g->height == height;
}

void quitEffectsProgram(ProgramSession& session, programtest::Process& program) {
  ASSERT_TRUE(session.sendQuit());
  const auto exit = program.wait(30s);
  EXPECT_TRUE(exit.exited) << "signal " << exit.signal << "\n" << program.output();
  EXPECT_EQ(exit.status, 0);
}

}  // namespace

// The panel stands on the setting button inside the player window (not at the screen's origin), grows
// from that corner when a row opens its page, and follows the player window when it moves or resizes.
TEST(EffectsPanelProgram, ThePanelOpensOnTheSettingButtonAndFollowsThePlayerWindow) {
  ProgramSession session;
  auto program = session.start({clipWithTwoAudioTracks("Placed Clip.mp4")});
  const auto window = session.findWindow("^Placed Clip$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(waitUntil([&] { return count(program.output(), "call Play") > 0; }, 30s, 100ms))
      << program.output();
  ASSERT_EQ(session.run({"xdotool", "windowmove", *window, "100", "60"}), 0);
  ASSERT_TRUE(waitUntil([&] { return programtest::windowGeometry(session, *window)->x == 100; }, 5s, 100ms));

  const auto panel = openPanel(session, *window);
  ASSERT_TRUE(panel) << "no panel opened\n" << program.output();
  ASSERT_TRUE(waitUntil([&] { return hasSize(session, *panel, 150, 108); }, 5s, 100ms));
  const auto player = programtest::windowGeometry(session, *window);
  ASSERT_TRUE(player);
  // The panel's size can reach the X server before the move that puts it on its button.
  auto placed = programtest::windowGeometry(session, *panel);
  waitUntil(
      [&] {
        placed = programtest::windowGeometry(session, *panel);
        return placed && placed->bottom() > player->bottom() - 130 && placed->bottom() < player->bottom() - 90;
      },
      2s, 50ms);
  ASSERT_TRUE(placed);
  // Its bottom-left corner is the button's: in the right half of the control bar, above the window's bottom.
  EXPECT_GT(placed->x, player->x + player->width / 2);
  EXPECT_LT(placed->x + placed->width, player->x + player->width);
  EXPECT_GT(placed->bottom(), player->bottom() - 130);
  EXPECT_LT(placed->bottom(), player->bottom() - 90);
  const int offsetX = placed->x - player->x;
  const int offsetBottom = player->bottom() - placed->bottom();

  // The scene row opens its page: the panel grows to the page's size around the same bottom-left corner.
  ASSERT_EQ(clickAt(session, *panel, 75, 18), 0);
  EXPECT_TRUE(waitUntil([&] { return hasSize(session, *panel, 230, 355); }, 5s, 100ms)) << program.output();
  // The new size and the move that keeps the corner reach the X server one after the other.
  waitUntil(
      [&] {
        placed = programtest::windowGeometry(session, *panel);
        return placed && placed->x - player->x == offsetX && player->bottom() - placed->bottom() == offsetBottom;
      },
      2s, 50ms);
  ASSERT_TRUE(placed);
  EXPECT_EQ(placed->x - player->x, offsetX);
  EXPECT_EQ(player->bottom() - placed->bottom(), offsetBottom);

  // The player window moves: the panel keeps its place on it.
  ASSERT_EQ(session.run({"xdotool", "windowmove", *window, "260", "140"}), 0);
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto p = programtest::windowGeometry(session, *window);
        const auto c = programtest::windowGeometry(session, *panel);
        return p && c && p->x == 260 && c->x - p->x == offsetX && p->bottom() - c->bottom() == offsetBottom;
      },
      5s, 100ms));
  // It grows: the control bar stays centred at the bottom, and the panel stays on its button.
  ASSERT_EQ(session.run({"xdotool", "windowsize", *window, "1180", "680"}), 0);
  EXPECT_TRUE(waitUntil(
      [&] {
        const auto p = programtest::windowGeometry(session, *window);
        const auto c = programtest::windowGeometry(session, *panel);
        return p && c && p->width == 1180 && c->x - p->x == offsetX + 100 && c->bottom() < p->bottom() - 60 &&
               c->bottom() > p->bottom() - 200;
      },
      5s, 100ms));
  quitEffectsProgram(session, program);
}

// The scene page's rate slider, its rotate cell and the audio page's chooser act on the engine when used
// with the mouse; turning the picture keeps the program running.
TEST(EffectsPanelProgram, ChoicesInThePanelReachTheEngine) {
  ProgramSession session;
  auto program = session.start({clipWithTwoAudioTracks("Choices Clip.mp4")});
  const auto window = session.findWindow("^Choices Clip$", kStartTimeout);
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(waitUntil([&] { return count(program.output(), "call Play") > 0; }, 30s, 100ms))
      << program.output();
  const auto panel = openPanel(session, *window);
  ASSERT_TRUE(panel) << "no panel opened\n" << program.output();
  ASSERT_TRUE(waitUntil([&] { return hasSize(session, *panel, 150, 108); }, 5s, 100ms));
  ASSERT_EQ(clickAt(session, *panel, 75, 18), 0);
  ASSERT_TRUE(waitUntil([&] { return hasSize(session, *panel, 230, 355); }, 5s, 100ms)) << program.output();

  // The rate slider runs from 0.5 at its left end to 2.0 at its right (x 15 to 215): 1.5 lies two thirds in.
  ASSERT_EQ(clickAt(session, *panel, 148, 116), 0);
  EXPECT_TRUE(waitUntil([&] { return count(program.output(), "SetSpeedRate = 1.50") > 0; }, 5s, 100ms))
      << program.output();

  // The rotate row unfolds on a click on its title; its first button turns the picture clockwise.
  ASSERT_EQ(clickAt(session, *panel, 44, 166), 0);
  waitUntil([] { return false; }, 500ms);  // the row unfolds
  ASSERT_EQ(clickAt(session, *panel, 34, 152), 0);
  EXPECT_TRUE(waitUntil([&] { return count(program.output(), "clockwiseRotate") > 0; }, 5s, 100ms))
      << program.output();
  waitUntil([] { return false; }, 1s);  // a few frames drawn turned
  ASSERT_TRUE(program.isRunning()) << program.output();

  // Back to the root list, then the audio page, its track row and the second track.
  ASSERT_EQ(clickAt(session, *panel, 24, 20), 0);
  ASSERT_TRUE(waitUntil([&] { return hasSize(session, *panel, 150, 108); }, 5s, 100ms)) << program.output();
  ASSERT_EQ(clickAt(session, *panel, 75, 54), 0);
  ASSERT_TRUE(waitUntil([&] { return hasSize(session, *panel, 230, 355); }, 5s, 100ms)) << program.output();
  ASSERT_EQ(clickAt(session, *panel, 64, 60), 0);
  waitUntil([] { return false; }, 800ms);  // the chooser slides in
  ASSERT_EQ(clickAt(session, *panel, 64, 105), 0);
  EXPECT_TRUE(waitUntil([&] { return count(program.output(), "setAudioTrackIndex = 1") > 0; }, 5s, 100ms))
      << program.output();
  quitEffectsProgram(session, program);
}

// A click on the player window closes the panel, as the panel stops being key: under a window manager,
// which moves the keyboard on a click, and on a desktop without one, where the program moves it itself.
TEST(EffectsPanelProgram, AClickOnThePlayerClosesThePanelWithAndWithoutAWindowManager) {
  for (const bool withManager : {false, true}) {
    SCOPED_TRACE(withManager ? "with a window manager" : "without a window manager");
    ProgramSession session;
    if (withManager) {
      ASSERT_TRUE(session.startWindowManager());
    }
    auto program = session.start({clipWithTwoAudioTracks("Closing Clip.mp4")});
    const auto window = session.findWindow("^Closing Clip$", kStartTimeout);
    ASSERT_TRUE(window) << program.output();
    ASSERT_TRUE(waitUntil([&] { return count(program.output(), "call Play") > 0; }, 30s, 100ms))
        << program.output();
    const auto panel = openPanel(session, *window);
    ASSERT_TRUE(panel) << "no panel opened\n" << program.output();
    const auto frame = programtest::windowGeometry(session, *window);
    ASSERT_TRUE(frame);
    ASSERT_EQ(clickAt(session, *window, frame->width / 4, frame->height / 3), 0);
    EXPECT_TRUE(waitUntil([&] { return otherWindows(session, *window).empty(); }, 5s, 100ms))
        << "the panel stayed\n"
        << program.output();
    quitEffectsProgram(session, program);
  }
}
