#pragma once
// pal::UserDefaults: the user's preferences as a dictionary of property-list values kept in a file,
// with registered fallback values. Thread-safe.
//
// The standard defaults live in $XDG_CONFIG_HOME/<program folder>/<bundle identifier>.plist
// ($XDG_CONFIG_HOME defaults to ~/.config; the folder is Bundle::folderName()), an XML property list. Changes
// stay in memory until synchronize(), which writes the whole file to a temporary name and renames it into
// place.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "pal/foundation/Error.h"
#include "pal/foundation/Value.h"

namespace pal {

// User-info key of a load error: where the file that could not be read was kept.
inline constexpr char kUserDefaultsKeptDamagedFileKey[] = "UserDefaultsKeptDamagedFile";

class UserDefaults {
 public:
  // Created on first use for the main bundle's identifier ("player" when the bundle has none).
  static UserDefaults& standardUserDefaults();
  static std::filesystem::path standardFilePath();

  // Defaults kept in the given file; reads it when it exists. An unreadable or corrupt file leaves the
  // defaults empty and is reported by loadError(); it is kept beside its place as
  // "<file>.corrupt-<milliseconds>" (keptDamagedFile(), and the error's kUserDefaultsKeptDamagedFileKey),
  // with a line on standard error naming it, and the next change saved by synchronize writes a fresh file.
  explicit UserDefaults(std::filesystem::path file);
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  const std::filesystem::path& filePath() const { return file_; }
  // Cleared by the first successful synchronize.
  Ref<Error> loadError() const;
  // Where the file that could not be read was kept, for the life of the object; nothing when it was read
  // (or there was none).
  std::optional<std::filesystem::path> keptDamagedFile() const;

  // The stored value, else the registered one, else null.
  Value objectForKey(std::string_view key) const;
  // Typed reads answer empty, 0 or false when the value is absent or of another kind; numbers convert
  // between bool, integer and double.
  std::optional<std::string> stringForKey(std::string_view key) const;
  std::int64_t integerForKey(std::string_view key) const;
  double doubleForKey(std::string_view key) const;
  bool boolForKey(std::string_view key) const;
  std::optional<Array> arrayForKey(std::string_view key) const;
  std::optional<Dictionary> dictionaryForKey(std::string_view key) const;
  std::optional<Bytes> dataForKey(std::string_view key) const;

  // Null removes the key. A value that has no property-list form (an object, or null inside a
  // collection) is a programming error: InvalidArgumentException.
  void setObject(const Value& value, std::string_view key);
  void setString(std::string_view value, std::string_view key) { setObject(Value(value), key); }
  void setInteger(std::int64_t value, std::string_view key) { setObject(Value(value), key); }
  void setDouble(double value, std::string_view key) { setObject(Value(value), key); }
  void setBool(bool value, std::string_view key) { setObject(Value(value), key); }
  void removeObjectForKey(std::string_view key);

  // Fallback values, never written to the file; a later registration of a key replaces the earlier one.
  void registerDefaults(const Dictionary& defaults);
  // Registered values overlaid by the stored ones.
  Dictionary dictionaryRepresentation() const;

  // Writes the stored values when they changed since the last write. Answers false with the error when
  // the folder or the file cannot be written; the values stay in memory.
  bool synchronize(Ref<Error>* error = nullptr);

 private:
  void keepDamagedFile(const Ref<Error>& error);

  const std::filesystem::path file_;
  std::optional<std::filesystem::path> keptDamagedFile_;
  mutable std::mutex mutex_;
  Dictionary values_;
  Dictionary registered_;
  bool dirty_ = false;
  Ref<Error> loadError_;
};

}  // namespace pal
