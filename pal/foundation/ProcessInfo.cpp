/*
 * Answers questions about the process and its host by asking the C library and the kernel afresh
 * on each call, with no state kept between calls. When a system call fails, the answer falls back
 * to a plain default such as 1 processor, version 0.0.0 or an empty string. The version methods
 * share versionFromRelease, which does the parsing.
 */
#include "pal/foundation/ProcessInfo.h"

#include <errno.h>
#include <limits.h>
#include <sched.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "pal/foundation/StringUtils.h"

namespace pal {

std::string ProcessInfo::processName() {
  // Set by the C library from argv[0]; unlike /proc/self/comm it is not cut at 15 characters.
  return program_invocation_short_name != nullptr ? program_invocation_short_name : "";
}

int ProcessInfo::processIdentifier() {
  return static_cast<int>(getpid());
}

int ProcessInfo::activeProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  // The call fails when the kernel's CPU mask is larger than cpu_set_t; the count of online
  // processors then stands in, and 1 if that is unknown too.
  if (sched_getaffinity(0, sizeof(set), &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) {
      return count;
    }
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

int ProcessInfo::processorCount() {
  const long configured = sysconf(_SC_NPROCESSORS_CONF);
  return configured > 0 ? static_cast<int>(configured) : 1;
}

OperatingSystemVersion ProcessInfo::versionFromRelease(const std::string& release) {
  const std::vector<std::string> parts = split(release, ".");
  OperatingSystemVersion version;
  // Parts past the third are ignored, and integerValue stops at the first non-digit, so "5.15-rc2"
  // gives 5, 15, 0.
  version.majorVersion = parts.size() > 0 ? static_cast<long>(integerValue(parts[0])) : 0;
  version.minorVersion = parts.size() > 1 ? static_cast<long>(integerValue(parts[1])) : 0;
  version.patchVersion = parts.size() > 2 ? static_cast<long>(integerValue(parts[2])) : 0;
  return version;
}

OperatingSystemVersion ProcessInfo::operatingSystemVersion() {
  struct utsname names {};
  if (uname(&names) != 0) {
    return {};
  }
  return versionFromRelease(names.release);
}

std::string ProcessInfo::operatingSystemVersionString() {
  struct utsname names {};
  if (uname(&names) != 0) {
    return {};
  }
  const OperatingSystemVersion v = versionFromRelease(names.release);
  return format("Version %ld.%ld.%ld (%s %s)", v.majorVersion, v.minorVersion, v.patchVersion, names.sysname,
                names.release);
}

bool ProcessInfo::isOperatingSystemAtLeastVersion(const OperatingSystemVersion& version) {
  // Compares major, then minor, then patch, so 6.1.0 is at least 5.15.0.
  return operatingSystemVersion() >= version;
}

std::string ProcessInfo::hostName() {
  std::vector<char> buffer(HOST_NAME_MAX + 1, '\0');
  // One byte less than the buffer holds is offered, so the last zero stays and the text is
  // terminated even if the name is cut.
  if (gethostname(buffer.data(), buffer.size() - 1) != 0) {
    return {};
  }
  return buffer.data();
}

std::optional<std::string> ProcessInfo::environment(const std::string& name) {
  if (const char* value = std::getenv(name.c_str())) {
    return std::string(value);
  }
  return std::nullopt;
}

}  // namespace pal
