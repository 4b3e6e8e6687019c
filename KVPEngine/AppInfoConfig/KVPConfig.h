#pragma once
// KVPConfig: facts about the running application that several services share: its version text, the
// operating system's version, the sandbox (container) flag, the distribution channel and its
// application-support folders.

#include <optional>
#include <string>
#include <string_view>

#include "KVPEngine/AppInfoConfig/MZRAppChannelInfo.h"
#include "pal/foundation/Object.h"

class KVPConfig {
 public:
  // The document folder (MZRFileAccess::documentPath()), plus the name as a last component when one is
  // given; created when missing. Nothing, with an error line, when it cannot be created, and for a name that
  // could leave the folder (one holding "/" or "..", or ".").
  static std::optional<std::string> applicationSupportDirectoryWithFolderName(
      const std::optional<std::string_view>& name);
  static pal::Ref<MZRAppChannelInfo> appChannelInfo() { return MZRAppChannelInfo::appChannelInfo(); }
  // "major.minor.patch" of the running kernel.
  static std::string systemVersion();
  static bool isOperatingSystemAtLeastVersion(long major, long minor, long patch);
  // "<CFBundleShortVersionString>.<build>", the build being CFBundleVersion after its last "."; a missing
  // part reads "0".
  static std::string appVersion();
  // The same from explicit parts (missing when empty optionals).
  static std::string appVersion(const std::optional<std::string>& shortVersion,
                                const std::optional<std::string>& bundleVersion);
  // "a.b.c" as the decimal text of (a * 100 + b) * 10000 + c; missing parts count 0; "" for "".
  static std::string convertVersionStrToNumber(std::string_view version);
  // Whether the application-support folder lies in this application's container; computed once.
  static bool appSandBox();
};
