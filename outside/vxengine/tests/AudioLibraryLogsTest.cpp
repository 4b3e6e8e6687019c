// The sound libraries libmpv drives (the PipeWire client, ALSA) write to the engine's log, not to the
// process's standard error, as a player picks its audio output the way the program does.

#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "outside/vxengine/ComObject.h"
#include "outside/vxengine/engine/EngineSettings.h"
#include "outside/vxengine/tests/EngineTestSupport.h"
#include "pal/foundation/StringUtils.h"
#include "tests/support/TempDir.h"

namespace vxtest {
namespace {

using namespace MZPlayer;
using namespace std::chrono_literals;

class RecordingLogSink final : public vxengine::ComObject<ILogSink> {
 public:
  struct Line {
    std::int32_t level;
    std::string text;
  };
  bool IsDoLog(std::int32_t) override { return true; }
  void DoLog(std::int32_t level,
             const char32_t*,
             std::int32_t,
             const char32_t*,
             const char32_t* message) override {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, pal::utf8FromUtf32(message)});
  }
  std::vector<Line> lines() {
    std::lock_guard lock(mutex_);
    return lines_;
  }

 private:
  std::mutex mutex_;
  std::vector<Line> lines_;
};

// Standard error goes to a file for the object's life.
class CapturedStandardError {
 public:
  explicit CapturedStandardError(const std::filesystem::path& file) : file_(file) {
    std::fflush(stderr);
    saved_ = dup(STDERR_FILENO);
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(fd, STDERR_FILENO);
    close(fd);
  }
  ~CapturedStandardError() { restore(); }
  std::string restore() {
    if (saved_ >= 0) {
      std::fflush(stderr);
      dup2(saved_, STDERR_FILENO);
      close(saved_);
      saved_ = -1;
    }
    std::ifstream in(file_);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

 private:
  std::filesystem::path file_;
  int saved_ = -1;
};

TEST(AudioLibraryLogs, TheSoundLibrariesWriteToTheEngineLogAndTheOutcomeIsLogged) {
  auto* service = startedEngine();
  ASSERT_NE(service, nullptr);
  auto* sink = vxengine::makeCom<RecordingLogSink>();
  ASSERT_EQ(service->SetLogSink(sink), MZC::MZ_OK);
  // The program's choice: libmpv tries the desktop's outputs in turn (the tests' own players are silent).
  vxengine::EngineSettings::setAudioOutput("");
  testsupport::TempDir dir("audio-logs");
  std::string written;
  {
    CapturedStandardError captured(dir / "stderr.txt");
    MZC::ComPtr<IVortaPlayer> player;
    EventRecorder events;
    ASSERT_EQ(service->CreatePlayer(0, player.put()), MZC::MZ_OK);
    ASSERT_EQ(player->Initialize(nullptr, 0, 0), MZC::MZ_OK);
    ASSERT_EQ(player->SetEventHandler(&events), MZC::MZ_OK);
    ASSERT_EQ(player->Open(TestMedia::openURL(TestMedia::shared().mp4()).c_str(), nullptr), MZC::MZ_OK);
    ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_PREPARED));
    ASSERT_EQ(player->Play(), MZC::MZ_OK);
    ASSERT_TRUE(events.waitForStatus(VORTA_PLAYER_STATUS_PLAYING));
    // What came of the search: the output in use, or none.
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    auto outcome = [&] {
      for (const auto& line : sink->lines()) {
        if (line.text.find("audio output: ") != std::string::npos ||
            line.text.find("no audio device could be opened") != std::string::npos) {
          return true;
        }
      }
      return false;
    };
    while (!outcome() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    EXPECT_TRUE(outcome());
    player.reset();
    written = captured.restore();
  }
  vxengine::EngineSettings::setAudioOutput("null");
  service->SetLogSink(nullptr);
  const auto logged = sink->lines();
  sink->Release();

  for (const char* library : {"ALSA lib", "pw.", "[E]", "[W]"})
    EXPECT_EQ(written.find(library), std::string::npos) << library << " on standard error:\n" << written;
  // Outputs that failed while another was looked for are information, not the program's errors.
  for (const auto& line : logged) {
    if (line.text.rfind("ALSA", 0) == 0 || line.text.rfind("PipeWire", 0) == 0 ||
        line.text.find("ao/") != std::string::npos) {
      EXPECT_EQ(line.level, LOG_LEVEL_INFO) << line.text;
    }
  }
}

}  // namespace
}  // namespace vxtest
