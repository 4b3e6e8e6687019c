#pragma once
// VynBundleUtil: facts of the main bundle's information property list for the crash reporter, and whether
// the application is a store build.

#include <optional>
#include <string>

class VynBundleUtil {
 public:
  // Each getter answers nothing when the key is missing or holds no text.
  static std::optional<std::string> getBundleId();
  static std::optional<std::string> getBundleVersion();
  static std::optional<std::string> getBundleShortVer();
  // The build identity, key "com.wexmoor.kbt.uuid".
  static std::optional<std::string> getKBTCIBuildUUID();

  // No store build exists on Linux: always NO.
  static bool isTheAppStoreEnvironment() { return false; }

 private:
  static std::optional<std::string> infoString(const char* key);
};
