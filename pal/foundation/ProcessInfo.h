#pragma once
// pal::ProcessInfo: facts about the running process and the machine it runs on (name, id, processors,
// operating-system version, host name, environment).

#include <optional>
#include <string>

namespace pal {

struct OperatingSystemVersion {
  long majorVersion = 0;
  long minorVersion = 0;
  long patchVersion = 0;
  auto operator<=>(const OperatingSystemVersion&) const = default;
};

class ProcessInfo {
 public:
  // The executable's name as the process was started (the last component of argv[0]).
  static std::string processName();
  static int processIdentifier();
  // Processors this process may run on (its CPU affinity), at least 1.
  static int activeProcessorCount();
  // Processors the system has configured, at least 1.
  static int processorCount();

  // The kernel release (uname) read as major.minor.patch: "6.1.0-18-amd64" gives 6, 1, 0. Each part is
  // the leading number of its text, 0 when missing.
  static OperatingSystemVersion operatingSystemVersion();
  static OperatingSystemVersion versionFromRelease(const std::string& release);
  // "Version 6.1.0 (Linux 6.1.0-18-amd64)".
  static std::string operatingSystemVersionString();
  static bool isOperatingSystemAtLeastVersion(const OperatingSystemVersion& version);

  static std::string hostName();
  // The variable's value, or empty when it is not set.
  static std::optional<std::string> environment(const std::string& name);
};

}  // namespace pal
