// The player scene of the built program on a virtual display of its own, driven with the pointer as a user
// drives it: the audio-only and error scenes draw what they drew, and a double click enters and leaves full
// screen under a window manager.
// PLAYER_UPDATE_REFERENCES=1 writes the reference pictures anew.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdlib>
#include <functional>
#include <thread>

#include "KVPPlatform/tests/ReferencePicture.h"
#include "KivoPlayerMac/tests/ProgramSession.h"
#include "outside/vxengine/tests/TestMedia.h"
#include "pal/foundation/Bundle.h"
#include "tests/support/MediaClip.h"

extern char** environ;

using namespace std::chrono_literals;
using programtest::ProgramSession;
using programtest::waitUntil;

namespace {

namespace fs = std::filesystem;

fs::path sceneMediaFolder() {
  return programtest::mediaFolder("scene-program-tests");
}

// A flat grey picture with a tone: whatever the scene draws over it stands out.
std::string greyClip(const std::string& name) {
  const auto path = sceneMediaFolder() / name;
  return testsupport::makeClip(
      path, {.picture = "color=c=gray:size=640x360", .tones = {440}, .seconds = 120, .fast = true});
}

std::string toneOnly(const std::string& name) {
  const auto path = sceneMediaFolder() / name;
  return testsupport::makeClip(path, {.tones = {440}, .seconds = 120});
}

// The window matches its kept picture within the default tolerance.
void expectMatchesReference(const pal::Ref<pal::Image>& actual, const std::string& name) {
  referencepicture::expectMatches(actual, pal::Bundle::mainBundleRoot() / "KivoPlayerMac/tests/reference",
                                  name);
}

void quit(ProgramSession& session, programtest::Process& program) {
  ASSERT_TRUE(session.sendQuit());
  const auto exit = program.wait(30s);
  EXPECT_TRUE(exit.exited) << "signal " << exit.signal;
  EXPECT_EQ(exit.status, 0);
}

}  // namespace

TEST(PlayerSceneProgram, AnAudioOnlyFileShowsTheAudioScene) {
  ProgramSession session;
  auto program = session.start({toneOnly("Tone.m4a")});
  const auto window = session.findWindow("^Tone$", 60s);
  ASSERT_TRUE(window) << program.output();
  // The disc picture over the scene's background, in the middle of the window.
  ASSERT_TRUE(waitUntil(
      [&] {
        auto shot = session.screenshot(*window);
        return shot && programtest::spreadIn(*shot, shot->width() / 2 - 60, shot->height() / 2 - 60, 120, 120)
                               .distinctColours > 20;
      },
      30s, 200ms))
      << program.output();
  std::this_thread::sleep_for(2s);  // the background and the control bar settle
  expectMatchesReference(session.screenshot(*window), "program-audio-scene");
  quit(session, program);
}

TEST(PlayerSceneProgram, AnUnplayableFileShowsTheErrorSceneWithItsText) {
  ProgramSession session;
  auto program = session.start({vxtest::TestMedia::shared().randomBytes()});
  const auto window = session.findWindow("^noise$", 60s);
  ASSERT_TRUE(window) << program.output();
  ASSERT_TRUE(
      waitUntil([&] { return program.output().find("player error:") != std::string::npos; }, 30s, 200ms))
      << program.output();
  // The scene is drawn on the next turns of the main loop.
  expectMatchesReference(programtest::settledScreenshot(session, *window, 10s), "program-error-scene");
  quit(session, program);
}

TEST(PlayerSceneProgram, ADoubleClickEntersAndLeavesFullScreenUnderAWindowManager) {
  ProgramSession session;
  // A small window manager of the display's own, so the program's full-screen request takes effect.
  ASSERT_TRUE(session.startWindowManager());

  auto program = session.start({greyClip("Full Clip.mp4")});
  const auto window = session.findWindow("^Full Clip$", 60s);
  ASSERT_TRUE(window) << program.output();
  const auto before = session.windowSize(*window);
  ASSERT_TRUE(before);
  const auto fullScreen = [&] {
    std::string state;
    session.run({"xprop", "-id", *window, "_NET_WM_STATE"}, &state);
    const auto size = session.windowSize(*window);
    return state.find("_NET_WM_STATE_FULLSCREEN") != std::string::npos && size &&
           *size == std::make_pair(1600, 1000);
  };
  const auto doubleClick = [&](int x, int y) {
    return session.run({"xdotool", "mousemove", "--window", *window, std::to_string(x), std::to_string(y),
                        "click", "--repeat", "2", "--delay", "80", "1"});
  };

  ASSERT_EQ(doubleClick(before->first / 2, before->second / 3), 0);
  EXPECT_TRUE(waitUntil(fullScreen, 20s, 200ms)) << "covers the screen";
  ASSERT_EQ(doubleClick(800, 330), 0);
  EXPECT_TRUE(waitUntil([&] { return !fullScreen() && session.windowSize(*window) == before; }, 20s, 200ms))
      << "back to its size";

  quit(session, program);
}
