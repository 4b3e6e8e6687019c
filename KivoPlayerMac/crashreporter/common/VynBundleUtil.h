#pragma once
// VynBundleUtil: facts of the main bundle's information property list for the crash reporter, and whether
// the application is a store build.

#include <optional>
#include <string>

class VynModelBase;
class VynArchivable;
namespace pal {
class KeyedArchiver;
class KeyedUnarchiver;
class Object;
}  // namespace pal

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

  // Writes every variable of the object's class tables (its own class first, then each superclass) that
  // is not nil into the coder under its name. Objects without tables write nothing.
  static void encodeWithCoder(pal::KeyedArchiver& coder, const pal::Object& object);
  // Reads every variable stored under its name and sets it; names with nothing stored are left alone.
  // Stops at the first decoding failure (the coder then holds the error).
  static void initWithCoder(pal::KeyedUnarchiver& coder, pal::Object& object);

  // Whether the application counts as a store build: YES when the main bundle has no resource
  // "embedded.mobileprovision" (a development build carries one; the program ships none).
  static bool isTheAppStoreEnvironment();

 private:
  static std::optional<std::string> infoString(const char* key);
};
