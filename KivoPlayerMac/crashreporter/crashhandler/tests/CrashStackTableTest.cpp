// Crashes of child processes with the crash handler core installed, a few runs of each kind: the child dies
// by its signal within the watchdog (also when its save path hangs), the next launch finds its records, and
// in the crash log the crashing function is the first frame of the program's own code at its exact
// distance, the thread's start is present, and another thread's stack is recorded too.

#include <errno.h>
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>

#include "CrashKinds.h"
#include "tests/support/TempDir.h"

namespace crashkinds {

// Printed by name: the CTest names are made from the printout.
void PrintTo(const Kind& kind, std::ostream* os) {
  *os << kind.name;
}

}  // namespace crashkinds

namespace {

class CrashStackTableTest : public testing::TestWithParam<crashkinds::Kind> {};

TEST_P(CrashStackTableTest, RecordedForTheNextLaunchWithTheCrashingFunctionFirst) {
  constexpr int kRuns = 3;
  const crashkinds::Kind& kind = GetParam();
  if (kind.notUnderSanitizer != nullptr && crashkinds::builtWithSanitizer()) {
    GTEST_SKIP() << kind.notUnderSanitizer;
  }
  if (kind.notUnderThreadSanitizer != nullptr && crashkinds::builtWithThreadSanitizer()) {
    GTEST_SKIP() << kind.notUnderThreadSanitizer;
  }
  testsupport::TempDir dir("vyn-stack");
  for (int i = 0; i < kRuns; ++i) {
    SCOPED_TRACE("run " + std::to_string(i));
    crashkinds::Run run = crashkinds::run(kind, dir.path().string());
    ASSERT_EQ(crashkinds::checkRun(kind, run), "");
    EXPECT_EQ(crashkinds::checkStacks(kind, run.log), "") << run.log;
    // Frame 0 is the interrupted instruction itself, never moved to a boundary.
    auto frames = crashkinds::crashedFrames(run.log);
    ASSERT_FALSE(frames.empty());
    EXPECT_EQ(frames.front().index, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds,
                         CrashStackTableTest,
                         testing::ValuesIn(crashkinds::kinds()),
                         [](const testing::TestParamInfo<crashkinds::Kind>& info) {
                           return std::string(info.param.name);
                         });

TEST(CrashStackCheckTest, ParsesFrameLinesAndFindsWrongStacks) {
  crashkinds::Frame frame;
  const std::string log =
      "Crashed Thread: 0\n\nThread 0 Crashed: \n"
      "0  prog                           0x0000000000401136 f + 6\n"
      "1  libc.so.6                      0x00007f0000029d90 0x00007f0000000000 + 171408\n\n"
      "Thread 1: \n"
      "0  libc.so.6                      0x00007f0000011000 read + 16\n"
      "1  prog                           0x0000000000401200 parked + 32\n\n";
  auto frames = crashkinds::crashedFrames(log);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0].module, "prog");
  EXPECT_EQ(frames[0].address, 0x401136u);
  EXPECT_EQ(frames[0].symbol, "f");
  EXPECT_EQ(frames[0].distance, 6);
  EXPECT_EQ(frames[1].symbol, "0x00007f0000000000");
  EXPECT_EQ(crashkinds::otherThreadFrames(log, "parked").size(), 2u);
  EXPECT_TRUE(crashkinds::otherThreadFrames(log, "f").empty()) << "the crashed thread is not another";
  crashkinds::Kind kind{"x", nullptr, 0, reinterpret_cast<const void*>(0x401130), "f", "main", nullptr};
  EXPECT_NE(crashkinds::checkStacks(kind, log), "") << "no frame of this program's own image";

  // A stack that runs out while the crashing function stamps the time faults in the stamping helper: its
  // caller counts. Any other helper of the program's own still does not.
  const std::string self = program_invocation_short_name;
  for (const auto& [helper, accepted] :
       {std::pair{"(anonymous namespace)::markFault", true}, std::pair{"someOtherHelper", false}}) {
    const std::string ranOut = "Crashed Thread: 0\n\nThread 0 Crashed: \n0  " + self +
                               " 0x0000000000401036 " + helper + " + 6\n1  " + self +
                               " 0x0000000000401140 f + 16\n2  " + self + " 0x0000000000401300 main + 8\n\n";
    EXPECT_EQ(crashkinds::checkStacks(kind, ranOut).empty(), accepted) << helper;
  }
}

}  // namespace
