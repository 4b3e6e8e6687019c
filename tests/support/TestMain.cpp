// Test entry point: every test process runs with HOME and the XDG folders inside a fresh temporary
// folder, so no test reads or writes the real user's files and parallel tests never share state; players
// they make play through the null audio output.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/support/TempDir.h"

int main(int argc, char** argv) {
  testsupport::TempDir home("player-home");
  const auto& root = home.path();
  for (const char* sub : {"data", "cache", "config", "state", "runtime"}) {
    std::filesystem::create_directories(root / sub);
  }
  setenv("HOME", root.c_str(), 1);
  setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
  setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
  setenv("XDG_STATE_HOME", (root / "state").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (root / "runtime").c_str(), 1);
  // Players made by tests are silent: the engine's null audio output, never the desktop's sound.
  setenv("PLAYER_AUDIO_OUTPUT", "null", 1);
  ::testing::InitGoogleMock(&argc, argv);
  return RUN_ALL_TESTS();
}
