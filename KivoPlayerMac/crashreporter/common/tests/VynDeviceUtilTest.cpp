// Device facts: time texts and zones, memory and disk figures, os-release, and the executable identity read
// from ELF files (synthetic ones for the edge cases, this test program for the shapes on this machine).

#include <elf.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>

#include "KivoPlayerMac/crashreporter/common/VynBundleUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynDeviceUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynExecutableImage.h"
#include "pal/foundation/Bundle.h"
#include "pal/system/tests/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

// Sets TZ for the life of the object and restores the previous zone.
class ZoneScope {
 public:
  // TZ belongs to the whole process, so scopes must nest and no other thread should be formatting
  // times meanwhile.
  explicit ZoneScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) {
      // The text is copied because the setenv below may invalidate the pointer that getenv
      // returned.
      old_ = old;
    }
    setenv("TZ", zone, 1);
    // Makes the C library take up the new zone now; the reentrant local time functions need not
    // reread TZ themselves.
    tzset();
  }
  ~ZoneScope() {
    if (old_) {
      setenv("TZ", old_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  // Empty means TZ was not set at all. The destructor then removes the variable, since an empty TZ
  // would select UTC rather than the system's zone.
  std::optional<std::string> old_;
};

// The first three functions take seconds and the last takes milliseconds: 1700000000123 splits
// into second 1700000000 and the fraction .123. 86399 is the last second of the first day, so the
// date must not have moved on yet.
TEST(VynDeviceUtilTest, TimeTextsOfTheEpochInUtc) {
  ZoneScope zone("UTC0");
  EXPECT_EQ(VynDeviceUtil::getFullTimeFileStrBy(0), "1970-01-01-00-00-00");
  EXPECT_EQ(VynDeviceUtil::getFullTimeStrBy(0), "1970-01-01 00:00:00");
  EXPECT_EQ(VynDeviceUtil::getDayTimeStrBy(86399), "1970-01-01");
  EXPECT_EQ(VynDeviceUtil::getFullTimeStrBy(1700000000), "2023-11-14 22:13:20");
  EXPECT_EQ(VynDeviceUtil::fullTimeMsStrBy(1700000000123), "2023-11-14 22:13:20.123 +0000");
}

// A TZ text counts hours west of Greenwich as positive, while the printed offset counts east as
// positive, so the sign flips: IST-5:30 gives +0530 and EST5 gives -0500. NST3:30 checks that a
// negative offset with minutes comes out as -0330.
TEST(VynDeviceUtilTest, ZoneOffsetIsPrintedAsSignedHoursAndMinutesEast) {
  const std::pair<const char*, const char*> table[] = {
      {"UTC0", "+0000"}, {"IST-5:30", "+0530"}, {"CST-8", "+0800"}, {"EST5", "-0500"}, {"NST3:30", "-0330"},
  };
  for (const auto& [tz, suffix] : table) {
    ZoneScope zone(tz);
    const std::string text = VynDeviceUtil::fullTimeMsStrBy(0);
    EXPECT_EQ(text.substr(text.size() - 5), suffix) << tz << ": " << text;
  }
  // The epoch falls at half past five in the morning here, so a text built from UTC instead of
  // local time would show.
  ZoneScope zone("IST-5:30");
  EXPECT_EQ(VynDeviceUtil::getFullTimeFileStrBy(0), "1970-01-01-05-30-00");
  EXPECT_TRUE(std::regex_match(VynDeviceUtil::getFullTimeMsStr(),
                               std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \+0530)")));
}

// The half-hour zone puts local midnight at 18:30 UTC, so rounding down to a UTC day would be
// caught. It has no summer time, so each day has exactly 86400 seconds and the current time must
// lie between the start and the start plus one day.
TEST(VynDeviceUtilTest, TodayStartIsLocalMidnightInMilliseconds) {
  ZoneScope zone("IST-5:30");
  const std::int64_t start = VynDeviceUtil::getTimeOfTodayStart();
  EXPECT_EQ(start % 1000, 0);
  // Skips the ten characters of the date and the space after it, leaving the clock time.
  EXPECT_EQ(VynDeviceUtil::getFullTimeStrBy(start / 1000).substr(11), "00:00:00");
  EXPECT_LE(start / 1000, static_cast<std::int64_t>(std::time(nullptr)));
  EXPECT_GT(start / 1000 + 86400, static_cast<std::int64_t>(std::time(nullptr)));
}

// Figures in kB are multiplied by 1024: 1000 kB gives 1024000 bytes. The available figure is 300
// kB, or 307200 bytes, and not the 700 kB of MemAvailable. Memory in use is the difference,
// 716800.
TEST(VynDeviceUtilTest, MemoryInUseFromMeminfoAndNeverNegative) {
  testsupport::TempDir dir;
  const auto meminfo = testsupport::writeFile(dir / "meminfo",
                                              "MemTotal:        1000 kB\nMemFree:          200 kB\n"
                                              "MemAvailable:     700 kB\nActive:           300 kB\n"
                                              "Inactive:         100 kB\n");
  EXPECT_EQ(VynDeviceUtil::totalMemorySizeFrom(meminfo), 1024000);
  EXPECT_EQ(VynDeviceUtil::availableMemorySizeFrom(meminfo), 307200);
  EXPECT_FLOAT_EQ(VynDeviceUtil::memoryInUse(1024000, 307200), 716800.0f);

  // When the file can't be read the total falls to 0 and the available size to the largest 64-bit
  // value, so the two fallbacks point in opposite directions and their difference has to be
  // clamped.
  const auto missing = dir / "none";
  EXPECT_EQ(VynDeviceUtil::totalMemorySizeFrom(missing), 0);
  EXPECT_EQ(VynDeviceUtil::availableMemorySizeFrom(missing), std::numeric_limits<std::int64_t>::max());
  // Unreadable statistics make the difference negative: 0.
  EXPECT_EQ(VynDeviceUtil::memoryInUse(0, std::numeric_limits<std::int64_t>::max()), 0.0f);
  EXPECT_EQ(VynDeviceUtil::memoryInUse(5, 6), 0.0f);
}

// Quotes around a value are dropped, BUILD_ID is taken over VERSION_ID when both are present, and
// a missing file gives an empty text.
TEST(VynDeviceUtilTest, SystemBuildFromOsRelease) {
  testsupport::TempDir dir;
  EXPECT_EQ(VynDeviceUtil::systemBuildVersionFromOsRelease(
                testsupport::writeFile(dir / "a", "NAME=\"Debian\"\nVERSION_ID=\"12\"\n")),
            "12");
  EXPECT_EQ(VynDeviceUtil::systemBuildVersionFromOsRelease(
                testsupport::writeFile(dir / "b", "BUILD_ID=rolling\nVERSION_ID=3\n")),
            "rolling");
  EXPECT_EQ(VynDeviceUtil::systemBuildVersionFromOsRelease(dir / "missing"), "");
}

// The values differ between machines, so exact comparisons are made only against what the system
// calls report; the rest are checked for format or bounds. Available memory must lie below the
// largest 64-bit value because that is the fallback for unreadable statistics.
TEST(VynDeviceUtilTest, FactsOfThisMachineHaveTheirShapes) {
  struct utsname name {};
  ASSERT_EQ(::uname(&name), 0);
  EXPECT_EQ(VynDeviceUtil::model(), name.machine);
  EXPECT_EQ(VynDeviceUtil::getCPUArchName(), name.machine);
  EXPECT_TRUE(std::regex_match(VynDeviceUtil::getOSVersion(), std::regex(R"(\d+\.\d+\.\d+\(.*\))")));
  EXPECT_GT(VynDeviceUtil::getOSVerFloat(), 0.0f);
  EXPECT_GT(VynDeviceUtil::getTotalMemorySize(), 0);
  EXPECT_LT(VynDeviceUtil::getAvailableMemorySize(), std::numeric_limits<std::int64_t>::max());
  EXPECT_GE(VynDeviceUtil::getFreeMemory(), 0.0f);
  EXPECT_GT(VynDeviceUtil::getTotalSpace(), 1.0f);
  EXPECT_GE(VynDeviceUtil::getFreeSpace(), 0.0f);
  EXPECT_EQ(VynDeviceUtil::getProcessId(), ::getpid());
  EXPECT_EQ(VynDeviceUtil::getParentProcessId(), ::getppid());
  EXPECT_FALSE(VynDeviceUtil::getParentProcessName().empty());
  EXPECT_FALSE(VynDeviceUtil::getProcessName().empty());
  EXPECT_EQ(VynDeviceUtil::getFreeSDCard(), 0.0f);
  EXPECT_TRUE(std::regex_match(VynDeviceUtil::generateUUID(),
                               std::regex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}")));
}

TEST(VynDeviceUtilTest, ModificationProbeAnswersNo) {
  // A desktop with /bin/bash is not a modified device.
  EXPECT_FALSE(VynDeviceUtil::isJailBrokenDevice());
  EXPECT_FALSE(VynDeviceUtil::isReet());
}

// A store build is one whose bundle has no provisioning resource: the program's own (which ships none) is
// one, a bundle with "embedded.mobileprovision" is not.
TEST(VynDeviceUtilTest, StoreBuildIsABundleWithoutAProvisioningResource) {
  EXPECT_TRUE(VynBundleUtil::isTheAppStoreEnvironment());
  for (const bool provisioned : {false, true}) {
    SCOPED_TRACE(provisioned ? "with the resource" : "without it");
    testsupport::TempDir bundle;
    std::filesystem::create_directories(bundle.path() / "resources");
    if (provisioned) {
      // The temporary stream closes at the end of this statement, so the resource is complete on
      // disk before the bundle is examined.
      std::ofstream(bundle.path() / "resources" / "embedded.mobileprovision") << "profile";
    }
    // Declared after the folder and so destroyed before it: the variable is dealt with while the
    // folder it names still exists.
    testsupport::ScopedEnvironment environment;
    environment.set(pal::Bundle::kRootEnvironmentVariable, bundle.path().string());
    EXPECT_EQ(VynBundleUtil::isTheAppStoreEnvironment(), !provisioned);
  }
}

TEST(VynDeviceUtilTest, ExecutableInfoOfThisProgram) {
  const auto info = VynDeviceUtil::executableInfo();
  ASSERT_TRUE(info.has_value());
  // The pattern accepts whole bytes in capital hex and also an empty text, because a program may
  // be linked without a build id.
  EXPECT_TRUE(std::regex_match(info->at("UUID"), std::regex("([0-9A-F]{2})*"))) << info->at("UUID");
  EXPECT_EQ(info->at("Arch"), VynDeviceUtil::getCPUArchName());
  EXPECT_TRUE(std::regex_match(info->at("BaseAddress"), std::regex("0x[0-9a-f]{16}")))
      << info->at("BaseAddress");
  EXPECT_NE(VynExecutableImage::mainProgramHeaderAddress(), 0u);
}

// A minimal 64-bit little-endian ELF file: header, one program header, and optionally a note segment.
std::string syntheticElf(bool withNote, std::uint64_t noteOffsetOverride = 0, std::uint32_t descSize = 4) {
  Elf64_Ehdr header{};
  std::memcpy(header.e_ident, ELFMAG, SELFMAG);
  header.e_ident[EI_CLASS] = ELFCLASS64;
  header.e_ident[EI_DATA] = ELFDATA2LSB;
  header.e_type = ET_EXEC;
  header.e_machine = EM_X86_64;
  header.e_phoff = sizeof(Elf64_Ehdr);
  header.e_phentsize = sizeof(Elf64_Phdr);
  header.e_phnum = 1;
  std::string note;
  // Appends the number in the machine's own byte order, which matches the ELFDATA2LSB mark on a
  // little-endian machine.
  auto put32 = [&note](std::uint32_t v) { note.append(reinterpret_cast<const char*>(&v), 4); };
  put32(4);
  put32(descSize);
  put32(NT_GNU_BUILD_ID);
  // The length is passed explicitly because the name's closing zero counts towards its size of 4;
  // without it the append would stop after three characters and shift the descriptor.
  note.append("GNU\0", 4);
  note.append("\xde\xad\xbe\xef", 4);
  Elf64_Phdr ph{};
  // Without a note the same bytes still follow, but the segment is marked as loadable, so a reader
  // that goes by segment type finds no build id.
  ph.p_type = withNote ? PT_NOTE : PT_LOAD;
  ph.p_offset = noteOffsetOverride ? noteOffsetOverride : sizeof(Elf64_Ehdr) + sizeof(Elf64_Phdr);
  ph.p_filesz = note.size();
  std::string out(reinterpret_cast<const char*>(&header), sizeof(header));
  out.append(reinterpret_cast<const char*>(&ph), sizeof(ph));
  return out + note;
}

TEST(VynDeviceUtilTest, ExecutableInfoFromSyntheticImages) {
  testsupport::TempDir dir;
  const auto withId =
      VynDeviceUtil::executableInfoFor(testsupport::writeFile(dir / "id", syntheticElf(true)), 0x400000);
  ASSERT_TRUE(withId);
  EXPECT_EQ(withId->at("UUID"), "DEADBEEF");
  EXPECT_EQ(withId->at("Arch"), "x86_64");
  EXPECT_EQ(withId->at("BaseAddress"), "0x0000000000400000");

  // No build id: empty identity, the other two still given.
  const auto noId =
      VynDeviceUtil::executableInfoFor(testsupport::writeFile(dir / "noid", syntheticElf(false)), 0);
  ASSERT_TRUE(noId);
  EXPECT_EQ(noId->at("UUID"), "");
  EXPECT_EQ(noId->at("Arch"), "x86_64");
  // An address of zero loses its 0x but keeps the width: 18 zeros stand where the prefix and 16
  // digits would.
  EXPECT_EQ(noId->at("BaseAddress"), std::string(18, '0'));
}

// Separates two results. A file with a readable header but a bad note still gives an identity,
// with an empty build id, while a file whose header is cut short or isn't ELF gives none.
TEST(VynDeviceUtilTest, DamagedImagesAreReadWithinTheirBytes) {
  testsupport::TempDir dir;
  // A note segment that points past the end, a note whose size runs past its segment, a truncated header,
  // and something that is not ELF at all.
  const auto farNote =
      VynExecutableImage::readIdentity(testsupport::writeFile(dir / "far", syntheticElf(true, 1 << 30)));
  ASSERT_TRUE(farNote);
  EXPECT_EQ(farNote->buildId, "");
  // The claimed size lies 16 below 2^32. Added to the 12 bytes of note header and 4 of name in 32
  // bits it would wrap to 0 and look as if it fitted.
  const auto longDesc = VynExecutableImage::readIdentity(
      testsupport::writeFile(dir / "long", syntheticElf(true, 0, 0xfffffff0u)));
  ASSERT_TRUE(longDesc);
  EXPECT_EQ(longDesc->buildId, "");
  EXPECT_FALSE(VynExecutableImage::readIdentity(
      testsupport::writeFile(dir / "short", syntheticElf(true).substr(0, 30))));
  EXPECT_FALSE(
      VynExecutableImage::readIdentity(testsupport::writeFile(dir / "text", "#!/bin/sh\necho hi\n")));
  EXPECT_FALSE(VynExecutableImage::readIdentity(dir / "missing"));
  EXPECT_EQ(VynDeviceUtil::executableInfoFor(dir / "missing", 0), std::nullopt);
}

}  // namespace
