#pragma once
// VynDeviceUtil: device, operating-system, time, disk, memory and process facts for crash records and
// request headers, and the identity of the main executable image. Read from uname, /proc, statfs and
// /etc/os-release; the readers of /proc files take a root folder so tests can give a fake tree.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

class VynDeviceUtil {
 public:
  // Keys of executableInfo().
  static constexpr const char* kExecutableUUIDKey = "UUID";
  static constexpr const char* kExecutableArchKey = "Arch";
  static constexpr const char* kExecutableBaseAddressKey = "BaseAddress";

  // A new identifier, upper case with dashes (36 characters).
  static std::string generateUUID();
  // The machine's hardware name (uname machine, "x86_64").
  static std::string model();
  // Kernel major.minor as a number; computed once.
  static float getOSVerFloat();
  // "%d.%d.%d(%s)": the kernel's major, minor and patch numbers and getSystemBuildVersion().
  static std::string getOSVersion();
  // The distribution's build from os-release (BUILD_ID, else VERSION_ID); empty when there is none.
  static std::string getSystemBuildVersion();
  static std::string systemBuildVersionFromOsRelease(const std::filesystem::path& osRelease);

  // Local midnight of today, in ms since 1970.
  static std::int64_t getTimeOfTodayStart();
  // Local time of the given seconds since 1970 as "%d-%02d-%02d-%02d-%02d-%02d".
  static std::string getFullTimeFileStrBy(std::int64_t seconds);
  // Local time as "%d-%02d-%02d %02d:%02d:%02d".
  static std::string getFullTimeStrBy(std::int64_t seconds);
  // Now, as local time with milliseconds and the zone: "2024-01-02 03:04:05.006 +0530".
  static std::string getFullTimeMsStr();
  // The same form for a moment given in ms since 1970.
  static std::string fullTimeMsStrBy(std::int64_t milliseconds);
  // Local date "%d-%02d-%02d".
  static std::string getDayTimeStrBy(std::int64_t seconds);

  // Free bytes of the file system of the user's Documents folder; 0 when it cannot be read.
  static float getFreeSpace();
  // Size in bytes of the file system of the home folder; 1 when it cannot be read.
  static float getTotalSpace();
  // Memory in use: physical memory minus available memory, never negative; 0 when unreadable.
  static float getFreeMemory();
  // Physical memory in bytes (MemTotal); 0 when unreadable.
  static std::int64_t getTotalMemorySize();
  // Free plus inactive memory in bytes; the largest int64 when unreadable.
  static std::int64_t getAvailableMemorySize();
  // The same facts from a meminfo file (for tests).
  static std::int64_t totalMemorySizeFrom(const std::filesystem::path& meminfo);
  static std::int64_t availableMemorySizeFrom(const std::filesystem::path& meminfo);
  static float memoryInUse(std::int64_t total, std::int64_t available);

  static std::string getCPUArchName();
  // Always 0: there is no external card.
  static float getFreeSDCard() { return 0; }
  // Whether the device was modified to lift the platform's restrictions. There is no such notion on
  // Linux, so the answer is NO, and nothing is probed or written.
  static bool isReet() { return isJailBrokenDevice(); }
  static bool isJailBrokenDevice() { return false; }

  static std::string getProcessName();
  // The parent's command name (/proc/<ppid>/comm); empty when it cannot be read.
  static std::string getParentProcessName();
  static std::int64_t getProcessId();
  static std::int64_t getParentProcessId();

  // The main executable's "UUID" (its build id), "Arch" and "BaseAddress"; nothing when the image cannot
  // be read.
  static std::optional<std::map<std::string, std::string>> executableInfo();
  // The same for a given ELF file and load address.
  static std::optional<std::map<std::string, std::string>> executableInfoFor(
      const std::filesystem::path& image,
      std::uint64_t baseAddress);
};
