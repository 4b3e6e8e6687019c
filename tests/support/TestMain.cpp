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
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kLocaleVariables[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LC_CTYPE", "LANG"};

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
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
    localeVariables_.clear();
    for (const char* name : kLocaleVariables) {
      localeVariables_.emplace_back(name, environmentValue(name));
    }
  }

  void OnTestEnd(const ::testing::TestInfo& info) override {
    anyFailed_ = anyFailed_ || (info.result() && info.result()->Failed());
    std::error_code ignored;
    fs::current_path(workingFolder_, ignored);
    setlocale(LC_ALL, cLocale_.c_str());
    for (const auto& [name, value] : localeVariables_) {
      if (value) {
        setenv(name, value->c_str(), 1);
      } else {
        unsetenv(name);
      }
    }
  }

 private:
  fs::path root_;
  int count_ = 0;
  bool anyFailed_ = false;
  fs::path workingFolder_;
  std::string cLocale_;
  std::vector<std::pair<const char*, std::optional<std::string>>> localeVariables_;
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
