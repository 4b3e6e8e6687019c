/*
 * Gathers facts about the machine, the clock, storage, memory and processes, mostly from system
 * calls and small text files. Functions that parse a file take its path, and thin wrappers supply
 * the real one, such as /proc/meminfo. The time functions share localTime and differ in their
 * format. The memory functions signal an unreadable file through chosen fallback numbers that
 * still combine into a sensible result. Nothing is kept between calls except the OS version
 * number.
 */
#include "KivoPlayerMac/crashreporter/common/utils/VynDeviceUtil.h"

#include <sys/statfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <limits>
#include <mutex>

#include "KivoPlayerMac/crashreporter/common/utils/VynExecutableImage.h"
#include "pal/foundation/ProcessInfo.h"
#include "pal/foundation/StringUtils.h"
#include "pal/foundation/UUID.h"
#include "pal/system/StandardFolders.h"

namespace {

// Uses localtime_r, which fills a tm owned by the caller instead of a shared static buffer, so
// threads can format times at once.
std::tm localTime(std::int64_t seconds) {
  const auto t = static_cast<std::time_t>(seconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return tm;
}

std::string uname_machine() {
  struct utsname name {};
  if (::uname(&name) != 0) {
    return {};
  }
  return name.machine;
}

// The value in kB of a "Key:   123 kB" line of a meminfo file, in bytes.
std::optional<std::int64_t> meminfoBytes(const std::filesystem::path& meminfo, std::string_view key) {
  std::ifstream in(meminfo);
  std::string line;
  while (std::getline(in, line)) {
    // The colon must follow the key directly; otherwise "Inactive" would also match the
    // "Inactive(anon):" line.
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == ':') {
      const std::int64_t kb = pal::integerValue(pal::trim(line.substr(key.size() + 1)));
      // Checked before multiplying, so that kb * 1024 cannot overflow.
      if (kb < 0 || kb > std::numeric_limits<std::int64_t>::max() / 1024) {
        return std::nullopt;
      }
      return kb * 1024;
    }
  }
  return std::nullopt;
}

// The first line of a small text file, without its line end.
std::optional<std::string> firstLine(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::string line;
  if (!in || !std::getline(in, line)) {
    return std::nullopt;
  }
  return line;
}

std::string unquote(std::string value) {
  // Strips one pair of equal quotes: "22.04" in quotes becomes 22.04. A lone quote character
  // stays, because the length must be at least 2.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    return value.substr(1, value.size() - 2);
  }
  return value;
}

}  // namespace

std::string VynDeviceUtil::generateUUID() {
  return pal::UUID().string();
}

std::string VynDeviceUtil::model() {
  return uname_machine();
}

float VynDeviceUtil::getOSVerFloat() {
  static std::once_flag once;
  static float value = 0;
  // Major 5 and minor 15 become the number 5.15. call_once makes concurrent first callers wait
  // until the value is set.
  std::call_once(once, [] {
    const auto version = pal::ProcessInfo::operatingSystemVersion();
    value = static_cast<float>(
        pal::doubleValue(pal::format("%li.%li", version.majorVersion, version.minorVersion)));
  });
  return value;
}

std::string VynDeviceUtil::getOSVersion() {
  const auto version = pal::ProcessInfo::operatingSystemVersion();
  return pal::format("%d.%d.%d(%s)", static_cast<int>(version.majorVersion),
                     static_cast<int>(version.minorVersion), static_cast<int>(version.patchVersion),
                     getSystemBuildVersion().c_str());
}

std::string VynDeviceUtil::getSystemBuildVersion() {
  return systemBuildVersionFromOsRelease("/etc/os-release");
}

std::string VynDeviceUtil::systemBuildVersionFromOsRelease(const std::filesystem::path& osRelease) {
  std::ifstream in(osRelease);
  std::string line;
  std::string buildId;
  std::string versionId;
  while (std::getline(in, line)) {
    if (pal::hasPrefix(line, "BUILD_ID=")) {
      buildId = unquote(line.substr(9));
    } else if (pal::hasPrefix(line, "VERSION_ID=")) {
      versionId = unquote(line.substr(11));
    }
  }
  // Both values are collected to the end of the file, so BUILD_ID wins whichever line comes first.
  // An empty BUILD_ID counts as missing, and of repeated lines the last one counts.
  return buildId.empty() ? versionId : buildId;
}

std::int64_t VynDeviceUtil::getTimeOfTodayStart() {
  std::tm tm = localTime(static_cast<std::int64_t>(std::time(nullptr)));
  tm.tm_hour = 0;
  tm.tm_min = 0;
  tm.tm_sec = 0;
  // Lets mktime work out whether daylight saving applies at midnight; on the day of a change the
  // flag for the current time may be wrong for it.
  tm.tm_isdst = -1;
  return static_cast<std::int64_t>(std::mktime(&tm)) * 1000;
}

// Joins the parts with dashes alone, as in 2024-01-02-03-04-05, so the text has no spaces or
// colons and fits in a file name.
std::string VynDeviceUtil::getFullTimeFileStrBy(std::int64_t seconds) {
  const std::tm tm = localTime(seconds);
  return pal::format("%d-%02d-%02d-%02d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

std::string VynDeviceUtil::getFullTimeStrBy(std::int64_t seconds) {
  const std::tm tm = localTime(seconds);
  return pal::format("%d-%02d-%02d %02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour,
                     tm.tm_min, tm.tm_sec);
}

std::string VynDeviceUtil::getFullTimeMsStr() {
  const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::system_clock::now().time_since_epoch());
  return fullTimeMsStrBy(now.count());
}

std::string VynDeviceUtil::fullTimeMsStrBy(std::int64_t milliseconds) {
  std::int64_t seconds = milliseconds / 1000;
  std::int64_t millis = milliseconds % 1000;
  // Division truncates toward zero, so moments before 1970 need a borrow: -1 ms gives 0 s and -1
  // ms, which becomes -1 s and 999 ms.
  if (millis < 0) {
    millis += 1000;
    seconds -= 1;
  }
  const std::tm tm = localTime(seconds);
  // Minutes west of UTC, printed as signed hours and minutes east: 8 hours east prints +0800.
  const long minutesWest = -tm.tm_gmtoff / 60;
  // Truncating division gives hours and rest the same sign. For 5:30 east, tm_gmtoff is 19800,
  // minutesWest is -330, hours is -5 and rest is -30; -(100 * -5 - 30) is 530, printed as +0530.
  const long hours = minutesWest / 60;
  const long rest = minutesWest - 60 * hours;
  return pal::format("%d-%02d-%02d %02d:%02d:%02d.%03d %+05d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                     tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(millis),
                     static_cast<int>(-(100 * hours + rest)));
}

std::string VynDeviceUtil::getDayTimeStrBy(std::int64_t seconds) {
  const std::tm tm = localTime(seconds);
  return pal::format("%d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
}

float VynDeviceUtil::getFreeSpace() {
  struct statfs st {};
  if (::statfs(pal::StandardFolders::documentsDirectory().c_str(), &st) != 0) {
    return 0;
  }
  // f_bavail counts the blocks open to ordinary users, without those reserved for root. The
  // product is formed in double and rounded to float once, at the end.
  return static_cast<float>(static_cast<double>(st.f_bavail) * static_cast<double>(st.f_bsize));
}

float VynDeviceUtil::getTotalSpace() {
  struct statfs st {};
  if (::statfs(pal::StandardFolders::homeDirectory().c_str(), &st) != 0) {
    // Unlike getFreeSpace, failure gives 1, so a ratio of free to total space is still defined.
    return 1;
  }
  const auto fragment = st.f_frsize > 0 ? st.f_frsize : st.f_bsize;
  return static_cast<float>(static_cast<double>(st.f_blocks) * static_cast<double>(fragment));
}

// Despite its name, this answers the memory in use, not the free memory.
float VynDeviceUtil::getFreeMemory() {
  return memoryInUse(getTotalMemorySize(), getAvailableMemorySize());
}

float VynDeviceUtil::memoryInUse(std::int64_t total, std::int64_t available) {
  // With an unreadable meminfo, total is 0 and available is the largest int64; the difference is
  // negative without overflowing and is answered as 0.
  const std::int64_t used = total - available;
  return used < 0 ? 0.0f : static_cast<float>(used);
}

std::int64_t VynDeviceUtil::getTotalMemorySize() {
  return totalMemorySizeFrom("/proc/meminfo");
}

std::int64_t VynDeviceUtil::getAvailableMemorySize() {
  return availableMemorySizeFrom("/proc/meminfo");
}

std::int64_t VynDeviceUtil::totalMemorySizeFrom(const std::filesystem::path& meminfo) {
  return meminfoBytes(meminfo, "MemTotal").value_or(0);
}

std::int64_t VynDeviceUtil::availableMemorySizeFrom(const std::filesystem::path& meminfo) {
  const auto free = meminfoBytes(meminfo, "MemFree");
  const auto inactive = meminfoBytes(meminfo, "Inactive");
  // Both lines are needed. The last test keeps the sum from overflowing, and the largest int64 as
  // fallback makes memoryInUse answer 0.
  if (!free || !inactive || *free > std::numeric_limits<std::int64_t>::max() - *inactive) {
    return std::numeric_limits<std::int64_t>::max();
  }
  // For example, 2000 kB free and 3000 kB inactive give 5,120,000 bytes.
  return *free + *inactive;
}

std::string VynDeviceUtil::getCPUArchName() {
  return uname_machine();
}

std::string VynDeviceUtil::getProcessName() {
  return pal::ProcessInfo::processName();
}

std::string VynDeviceUtil::getParentProcessName() {
  // The kernel keeps at most 15 characters in comm, so a longer parent name comes back shortened.
  const auto line = firstLine(pal::format("/proc/%d/comm", static_cast<int>(::getppid())));
  return line.value_or(std::string());
}

std::int64_t VynDeviceUtil::getProcessId() {
  return ::getpid();
}

std::int64_t VynDeviceUtil::getParentProcessId() {
  return ::getppid();
}

std::optional<std::map<std::string, std::string>> VynDeviceUtil::executableInfo() {
  // /proc/self/exe leads to the binary of this process, so the file identity and the load address
  // describe the same image.
  return executableInfoFor("/proc/self/exe", VynExecutableImage::mainProgramHeaderAddress());
}

std::optional<std::map<std::string, std::string>> VynDeviceUtil::executableInfoFor(
    const std::filesystem::path& image,
    std::uint64_t baseAddress) {
  const auto identity = VynExecutableImage::readIdentity(image);
  if (!identity) {
    return std::nullopt;
  }
  const auto address = static_cast<unsigned long long>(baseAddress);
  // The widths count the 0x prefix: 0x400000 prints as 0x0000000000400000 for a 64-bit image and
  // as 0x00400000 for a 32-bit one. An image without a build id or with an unlisted machine still
  // gets its entry, with empty text.
  return std::map<std::string, std::string>{
      {kExecutableUUIDKey, identity->buildId},
      {kExecutableArchKey, identity->arch},
      {kExecutableBaseAddressKey,
       identity->is64Bit ? pal::format("%#018llx", address) : pal::format("%#010llx", address)},
  };
}
