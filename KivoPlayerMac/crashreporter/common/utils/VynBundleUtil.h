#pragma once
// VynBundleUtil: facts of the main bundle's information property list for the crash reporter, and whether
// the application is a store build.

#include <optional>
#include <string>

class VynModelBase;

class VynBundleUtil {
 public:
  // Each getter answers nothing when the key is missing or holds no text.
  static std::optional<std::string> getBundleId();
  static std::optional<std::string> getBundleVersion();
  static std::optional<std::string> getBundleShortVer();
  // The build identity, key "com.wexmoor.kbt.uuid".
  static std::optional<std::string> getKBTCIBuildUUID();

  // The device-identifier-service id kept in the model's store, or nothing.
  static std::optional<std::string> getNorbi(const VynModelBase& model);
  // Writes nothing: the id lives in the model's store only; logs what it was given.
  static void saveNorbi(const std::optional<std::string>& norbi);
  // The device id from the model's store; a new one is made and saved when there is none.
  static std::optional<std::string> getAnaOpenUdid(VynModelBase& model);
  // A new device id: 36 characters, upper-case hexadecimal with dashes.
  static std::string createOpenUdid();

  // No store build exists on Linux: always NO.
  static bool isTheAppStoreEnvironment() { return false; }

 private:
  static std::optional<std::string> infoString(const char* key);
};
