// The player window as a user meets it: the keys stay with the player while the screenshot preview shows,
// the preferences open over the player however soon they are asked for, and the other windows and panels
// of the player window behave on a desktop with a window manager and on one without.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "KivoPlayerMac/tests/ProgramSession.h"
#include "outside/vxengine/tests/TestMedia.h"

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
  if (!std::filesystem::exists(path)) {
    vxtest::runFFmpeg({"-f", "lavfi", "-i", "testsrc2=size=320x240:rate=25:duration=60", "-c:v", "libx264",
                       "-preset", "ultrafast", "-pix_fmt", "yuv420p", path.string()});
  }
  return path.string();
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
