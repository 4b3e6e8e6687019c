// Test entry point: every test case runs with HOME, the XDG folders and TMPDIR inside a fresh folder of its
// own, so no test reads or writes the real user's files, parallel tests never share state, and a case run
// after others in one process finds nothing they left. After each case the process-wide settings a case may
// change (the working folder, the C locale and the locale variables) are put back. Players the tests make
// play through the null audio output.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The environment as name → value.
std::map<std::string, std::string> environmentNow() {
  std::map<std::string, std::string> variables;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    const auto equals = text.find('=');
    if (equals != std::string_view::npos) {
      variables.emplace(text.substr(0, equals), text.substr(equals + 1));
    }
  }
  return variables;
}

class PerTestFolders : public ::testing::EmptyTestEventListener {
 public:
  explicit PerTestFolders(fs::path root) : root_(std::move(root)) {}

  bool anyFailed() const { return anyFailed_; }

  void OnTestStart(const ::testing::TestInfo&) override { start(); }

  // Points the folders' variables at a new folder and notes the settings to put back.
  void start() {
    // Numbered, not named: sockets made under these folders must stay within the length of a socket path.
    const fs::path folder = root_ / std::to_string(++count_);
    const std::pair<const char*, const char*> folders[] = {
        {"XDG_DATA_HOME", "data"},   {"XDG_CACHE_HOME", "cache"},     {"XDG_CONFIG_HOME", "config"},
        {"XDG_STATE_HOME", "state"}, {"XDG_RUNTIME_DIR", "runtime"}, {"TMPDIR", "tmp"},
    };
    for (const auto& [variable, name] : folders) {
      fs::create_directories(folder / name);
      setenv(variable, (folder / name).c_str(), 1);
    }
    fs::permissions(folder / "runtime", fs::perms::owner_all, fs::perm_options::replace);
    setenv("HOME", folder.c_str(), 1);

    std::error_code ignored;
    workingFolder_ = fs::current_path(ignored);
    cLocale_ = setlocale(LC_ALL, nullptr);
    environment_ = environmentNow();
  }

  void OnTestEnd(const ::testing::TestInfo& info) override {
    anyFailed_ = anyFailed_ || (info.result() && info.result()->Failed());
    std::error_code ignored;
    fs::current_path(workingFolder_, ignored);
    setlocale(LC_ALL, cLocale_.c_str());
    // What a case set (a bundle root, a locale, a helper's address) does not reach the next one.
    for (const auto& [name, value] : environmentNow()) {
      if (!environment_.contains(name)) {
        unsetenv(name.c_str());
      }
    }
    for (const auto& [name, value] : environment_) {
      const char* now = std::getenv(name.c_str());
      if (!now || value != now) {
        setenv(name.c_str(), value.c_str(), 1);
      }
    }
  }

 private:
  fs::path root_;
  int count_ = 0;
  bool anyFailed_ = false;
  fs::path workingFolder_;
  std::string cLocale_;
  std::map<std::string, std::string> environment_;
};

}  // namespace

int main(int argc, char** argv) {
  // Players made by tests are silent: the engine's null audio output, never the desktop's sound.
  setenv("PLAYER_AUDIO_OUTPUT", "null", 1);
  ::testing::InitGoogleMock(&argc, argv);
  auto root = std::make_unique<testsupport::TempDir>("player-tests");
  auto* folders = new PerTestFolders(root->path());  // the listener list owns it
  ::testing::UnitTest::GetInstance()->listeners().Append(folders);
  // Every variable a case changes exists before the first case starts threads: replacing a variable's value
  // later never moves the environment's array under a thread that reads it.
  folders->start();
  const int result = RUN_ALL_TESTS();
  if (folders->anyFailed()) {
    // What a failing case left (its files, rendered pictures, program logs) stays for a look.
    std::cerr << "the failing cases' folders are kept in " << root->path() << "\n";
    root->release();
  }
  return result;
}
