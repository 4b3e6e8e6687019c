/*
 * Answers questions about the running application by reading the main bundle, the process
 * information and the file access layer. Version texts are assembled afresh on every call; only
 * the sandbox answer is kept. The parsing of version parts is separate from the bundle lookup, so
 * it can be used with explicit values.
 */
#include "KVPEngine/AppInfoConfig/KVPConfig.h"

#include <mutex>

#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "KVPEngine/LogManager/MZRLogFileManager.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/ProcessInfo.h"
#include "pal/foundation/StringUtils.h"
#include "pal/system/StandardFolders.h"

// The log files' folder manager owns this operation: the logging layer needs it and sits below this one.
std::optional<std::string> KVPConfig::applicationSupportDirectoryWithFolderName(
    const std::optional<std::string_view>& name) {
  return MZRLogFileManager::applicationSupportDirectoryWithFolderName(name);
}

std::string KVPConfig::systemVersion() {
  auto version = pal::ProcessInfo::operatingSystemVersion();
  return pal::format("%ld.%ld.%ld", version.majorVersion, version.minorVersion, version.patchVersion);
}

bool KVPConfig::isOperatingSystemAtLeastVersion(long major, long minor, long patch) {
  return pal::ProcessInfo::isOperatingSystemAtLeastVersion({major, minor, patch});
}

// Without a main bundle both parts count as missing, and the result is "0.0".
std::string KVPConfig::appVersion() {
  auto bundle = pal::Bundle::mainBundle();
  if (!bundle) {
    return appVersion(std::nullopt, std::nullopt);
  }
  return appVersion(bundle->shortVersion(), bundle->bundleVersion());
}

// For example, "2.1" with the bundle version "1.0.345" gives "2.1.345". A bundle version without a
// dot is used whole.
std::string KVPConfig::appVersion(const std::optional<std::string>& shortVersion,
                                  const std::optional<std::string>& bundleVersion) {
  std::string build = bundleVersion.value_or("0");
  if (auto dot = build.rfind('.'); dot != std::string::npos) {
    build = build.substr(dot + 1);
  }
  return shortVersion.value_or("0") + "." + build;
}

// "1.2.3" becomes (1 * 100 + 2) * 10000 + 3 = 1020003. The results order like the versions only
// while the second part stays below 100 and the third below 10000: "1.100.0" and "2.0.0" both give
// 2000000. Parts after the third are ignored.
std::string KVPConfig::convertVersionStrToNumber(std::string_view version) {
  if (version.empty()) {
    return "";
  }
  auto parts = pal::split(version, ".");
  auto part = [&](std::size_t i) -> std::int64_t {
    return i < parts.size() ? pal::integerValue(parts[i]) : 0;
  };
  return std::to_string((part(0) * 100 + part(1)) * 10000 + part(2));
}

// The path check runs on the first call only. Threads arriving meanwhile wait in call_once, so
// none of them reads the flag before it is set.
bool KVPConfig::appSandBox() {
  static std::once_flag once;
  static bool sandboxed = false;
  std::call_once(once, [] {
    sandboxed = MZRFileAccess::enabledSandboxForPath(pal::StandardFolders::applicationSupportDirectory());
  });
  return sandboxed;
}
