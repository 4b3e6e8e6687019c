// The built program crashing while it plays: the crash record it stores for the next launch carries a crash
// log with the frames of other threads besides the crashed one (toolkit, engine and queue threads, most of
// which block signals and are walked from what the kernel shows of them).

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <string>

#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynFilePersistHandler.h"
#include "KivoPlayerMac/tests/ProgramSession.h"
#include "tests/support/MediaClip.h"

using namespace std::chrono_literals;
using programtest::ProgramSession;

namespace {

// The crash log attached to the newest crash record of the store that holds the file.
std::string storedCrashLog(const std::filesystem::path& metaFile) {
  auto store = VynFilePersistHandler::create(metaFile.parent_path());
  store->loadAllDatas();
  const auto record = store->getLatestCrash();
  if (!record || !record->attachmentList()) {
    return "";
  }
  for (const auto& attachment : *record->attachmentList()) {
    if (attachment->fileName() == std::optional<std::string>("crash.log")) {
      const pal::Bytes data = attachment->data().value_or(pal::Bytes{});
      return std::string(data.begin(), data.end());
    }
  }
  return "";
}

// The thread blocks of a crash log with their frame counts: "Thread <n>[ Crashed]: " headers, each followed
// by its frame lines up to an empty line.
struct ThreadBlock {
  std::string header;
  int frames = 0;
};

std::vector<ThreadBlock> threadBlocks(const std::string& log) {
  std::vector<ThreadBlock> blocks;
  std::istringstream lines(log);
  bool inBlock = false;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("Thread ", 0) == 0 && line.size() >= 2 && line.substr(line.size() - 2) == ": " &&
        line.find(" Name: ") == std::string::npos) {
      blocks.push_back({line, 0});
      inBlock = true;
    } else if (line.empty()) {
      inBlock = false;
    } else if (inBlock) {
      ++blocks.back().frames;
    }
  }
  return blocks;
}

}  // namespace

TEST(ProgramCrash, ASegfaultWhilePlayingLeavesACrashLogWithTheOtherThreadsFrames) {
  ProgramSession session;
  const auto media = programtest::mediaFolder("crash-program-tests") / "Crash Clip.mp4";
  testsupport::makeClip(media, {.picture = "testsrc2=size=320x240", .tones = {440}, .seconds = 20});
  auto program = session.start({media.string()});
  const auto window = session.findWindow("^Crash Clip$");
  ASSERT_TRUE(window) << program.output();
  // Playing: the picture moves.
  ASSERT_TRUE(programtest::videoSettles(session, *window, false, 20s)) << program.output();

  program.kill(SIGSEGV);
  const auto exit = program.wait(30s);
  ASSERT_FALSE(exit.exited) << "status " << exit.status << "\n" << program.output();
  EXPECT_EQ(exit.signal, SIGSEGV) << program.output();

  const auto meta = ProgramSession::findFile(VynFilePersistHandler::kCrashMetaFileName);
  ASSERT_TRUE(meta) << program.output();
  const std::string log = storedCrashLog(*meta);
  ASSERT_FALSE(log.empty()) << "no crash record with a crash log";
  const auto blocks = threadBlocks(log);
  int crashedWithFrames = 0;
  int othersWithFrames = 0;
  for (const ThreadBlock& block : blocks) {
    const bool crashed = block.header.find(" Crashed") != std::string::npos;
    if (block.frames > 0) {
      (crashed ? crashedWithFrames : othersWithFrames) += 1;
    }
  }
  EXPECT_EQ(crashedWithFrames, 1) << log;
  EXPECT_GE(othersWithFrames, 1) << log;
  EXPECT_GT(blocks.size(), 2u) << "a playing program runs several threads\n" << log;
}
