/*
 * Checks the facts ProcessInfo reports about the process and the machine, comparing them with
 * direct system calls where there is one to ask. Release texts are parsed from literals, so that
 * part gives the same result on any kernel.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include "pal/foundation/ProcessInfo.h"
#include "pal/foundation/StringUtils.h"

namespace pal {
namespace {

TEST(ProcessInfoTests, VersionFromKernelRelease) {
  using V = OperatingSystemVersion;
  EXPECT_EQ(ProcessInfo::versionFromRelease("6.1.0-18-amd64"), (V{6, 1, 0}));
  // Parsing stops after three numbers, so the fourth one and the suffix are dropped; numbers that
  // are absent count as 0.
  EXPECT_EQ(ProcessInfo::versionFromRelease("5.15.133.1-microsoft-standard-WSL2"), (V{5, 15, 133}));
  EXPECT_EQ(ProcessInfo::versionFromRelease("6.8"), (V{6, 8, 0}));
  EXPECT_EQ(ProcessInfo::versionFromRelease(""), (V{0, 0, 0}));
  EXPECT_TRUE(ProcessInfo::isOperatingSystemAtLeastVersion(ProcessInfo::operatingSystemVersion()));
  EXPECT_TRUE(ProcessInfo::isOperatingSystemAtLeastVersion({2, 6, 0}));
  EXPECT_FALSE(ProcessInfo::isOperatingSystemAtLeastVersion({9999, 0, 0}));
  const V current = ProcessInfo::operatingSystemVersion();
  // A search limited to position 0 matches only there, so the result 0 means the text starts with
  // this prefix.
  EXPECT_EQ(ProcessInfo::operatingSystemVersionString().rfind(
                format("Version %ld.%ld.%ld (Linux ", current.majorVersion, current.minorVersion,
                       current.patchVersion),
                0),
            0u);
}

TEST(ProcessInfoTests, ProcessFacts) {
  // This is the name of the test binary; renaming the build target breaks the check.
  EXPECT_EQ(ProcessInfo::processName(), "pal_foundation_tests");
  EXPECT_EQ(ProcessInfo::processIdentifier(), getpid());
  EXPECT_GE(ProcessInfo::activeProcessorCount(), 1);
  EXPECT_LE(ProcessInfo::activeProcessorCount(), ProcessInfo::processorCount());
  char name[256] = {};
  // The last byte is held back so the zeroed array stays terminated.
  ASSERT_EQ(gethostname(name, sizeof(name) - 1), 0);
  EXPECT_EQ(ProcessInfo::hostName(), name);
  setenv("PAL_TEST_VARIABLE", "a=b", 1);
  EXPECT_EQ(ProcessInfo::environment("PAL_TEST_VARIABLE"), "a=b");
  unsetenv("PAL_TEST_VARIABLE");
  EXPECT_EQ(ProcessInfo::environment("PAL_TEST_VARIABLE"), std::nullopt);
}

}  // namespace
}  // namespace pal
