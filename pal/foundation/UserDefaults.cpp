/*
 * Keeps preferences in two dictionaries: stored values, loaded from a property-list file on
 * construction, and registered fallbacks that reads consult second. The typed getters go through
 * objectForKey, which takes the mutex and returns a copy, so they need no lock of their own.
 * Setters change only memory and mark it dirty; synchronize writes the stored dictionary out. When
 * loading fails, the constructor has the file kept aside before any save can replace it.
 */
#include "pal/foundation/UserDefaults.h"

#include <cstdio>
#include <cstdlib>

#include "pal/foundation/Bundle.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/PropertyList.h"

namespace pal {
namespace {

std::filesystem::path configHome() {
  // The XDG rules ignore a relative path in the variable.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg == '/') {
    return xdg;
  }
  const char* home = std::getenv("HOME");
  // An unset or empty HOME gives "/.config".
  return std::filesystem::path(home && *home ? home : "/") / ".config";
}

}  // namespace

std::filesystem::path UserDefaults::standardFilePath() {
  const Ref<Bundle> bundle = Bundle::mainBundle();
  std::string identifier = bundle->bundleIdentifier().value_or("");
  // The identifier becomes part of a file name, and a "/" in it would make the path reach into
  // another folder. Such an identifier, an empty one, "." and ".." all end up as "player.plist".
  if (identifier.empty() || identifier.find('/') != std::string::npos || identifier == "." ||
      identifier == "..") {
    identifier = "player";
  }
  return configHome() / bundle->folderName() / (identifier + ".plist");
}

UserDefaults& UserDefaults::standardUserDefaults() {
  // The language initializes a function-local static once, even when several threads make the
  // first call together. The file is read during that call.
  static UserDefaults instance(standardFilePath());
  return instance;
}

UserDefaults::UserDefaults(std::filesystem::path file) : file_(std::move(file)) {
  // A missing file is the normal first run: the values start empty and loadError_ stays null. No
  // lock is needed, since other threads cannot reach the object yet.
  if (!FileUtils::fileExists(file_)) {
    return;
  }
  Ref<Error> error;
  auto stored = PropertyList::readFile(file_, &error);
  if (stored && stored->isDictionary()) {
    values_ = *stored->asDictionary();
    return;
  }
  // The file was read but its root is of another kind, such as an array, so the error is made
  // here.
  if (stored) {
    error = Error::make(kCocoaErrorDomain, kPropertyListReadCorruptError,
                        {{kErrorLocalizedDescriptionKey, "the defaults file does not hold a dictionary"},
                         {kErrorFilePathKey, file_.string()}});
  }
  keepDamagedFile(error);
}

void UserDefaults::keepDamagedFile(const Ref<Error>& error) {
  // The next save would replace the file; its bytes are kept beside it instead of lost.
  const std::string reason = error ? error->localizedDescription() : "unknown error";
  Ref<Error> renameError;
  keptDamagedFile_ = FileUtils::keepDamagedFile(file_, &renameError);
  // The cause's own details are kept and the paths added, so loadError_ carries the original
  // domain and code with the extra keys.
  Dictionary info = error ? error->userInfo() : Dictionary{};
  info[kErrorFilePathKey] = file_.string();
  if (keptDamagedFile_) {
    info[kUserDefaultsKeptDamagedFileKey] = keptDamagedFile_->string();
    // pal has no logger of its own; standard error is where the program's console log goes.
    std::fprintf(
        stderr, "User defaults %s could not be read (%s); the defaults are used and the file is kept as %s\n",
        file_.c_str(), reason.c_str(), keptDamagedFile_->c_str());
  } else {
    std::fprintf(stderr,
                 "User defaults %s could not be read (%s) nor kept aside (%s); the defaults are used\n",
                 file_.c_str(), reason.c_str(), renameError->localizedDescription().c_str());
  }
  loadError_ = Error::make(error ? error->domain() : kCocoaErrorDomain,
                           error ? error->code() : kPropertyListReadCorruptError, std::move(info));
}

std::optional<std::filesystem::path> UserDefaults::keptDamagedFile() const {
  std::lock_guard lock(mutex_);
  return keptDamagedFile_;
}

Ref<Error> UserDefaults::loadError() const {
  std::lock_guard lock(mutex_);
  return loadError_;
}

Value UserDefaults::objectForKey(std::string_view key) const {
  std::lock_guard lock(mutex_);
  // The stored values are searched first, so even a stored false or 0 hides a registered value for
  // the same key.
  if (auto it = values_.find(key); it != values_.end()) {
    return it->second;
  }
  if (auto it = registered_.find(key); it != registered_.end()) {
    return it->second;
  }
  return {};
}

std::optional<std::string> UserDefaults::stringForKey(std::string_view key) const {
  Value v = objectForKey(key);
  // The string is copied out because asString() points into v, which is gone after the return.
  return v.isString() ? std::optional<std::string>(*v.asString()) : std::nullopt;
}

std::int64_t UserDefaults::integerForKey(std::string_view key) const {
  return objectForKey(key).intValue();
}

double UserDefaults::doubleForKey(std::string_view key) const {
  return objectForKey(key).doubleValue();
}

bool UserDefaults::boolForKey(std::string_view key) const {
  return objectForKey(key).boolValue();
}

std::optional<Array> UserDefaults::arrayForKey(std::string_view key) const {
  Value v = objectForKey(key);
  return v.isArray() ? std::optional<Array>(*v.asArray()) : std::nullopt;
}

std::optional<Dictionary> UserDefaults::dictionaryForKey(std::string_view key) const {
  Value v = objectForKey(key);
  return v.isDictionary() ? std::optional<Dictionary>(*v.asDictionary()) : std::nullopt;
}

std::optional<Bytes> UserDefaults::dataForKey(std::string_view key) const {
  Value v = objectForKey(key);
  return v.isBytes() ? std::optional<Bytes>(*v.asBytes()) : std::nullopt;
}

void UserDefaults::setObject(const Value& value, std::string_view key) {
  if (value.isNull()) {
    removeObjectForKey(key);
    return;
  }
  // Checked before the lock and before any change, so the exception leaves the stored values and
  // dirty_ as they were.
  if (!PropertyList::isPropertyListValue(value)) {
    throw InvalidArgumentException("Attempt to insert non-property list object " + value.description() +
                                   " for key " + std::string(key));
  }
  std::lock_guard lock(mutex_);
  values_.insert_or_assign(std::string(key), value);
  dirty_ = true;
}

void UserDefaults::removeObjectForKey(std::string_view key) {
  std::lock_guard lock(mutex_);
  // Afterwards reads of the key fall back to its registered value, if there is one. An absent key
  // leaves dirty_ alone and so causes no write.
  if (auto it = values_.find(key); it != values_.end()) {
    values_.erase(it);
    dirty_ = true;
  }
}

void UserDefaults::registerDefaults(const Dictionary& defaults) {
  std::lock_guard lock(mutex_);
  for (const auto& [key, value] : defaults) {
    // dirty_ is not set, because synchronize writes only values_.
    registered_.insert_or_assign(key, value);
  }
}

Dictionary UserDefaults::dictionaryRepresentation() const {
  std::lock_guard lock(mutex_);
  // Starting from the fallbacks lets the stored values overwrite them: registered {a: 1, b: 2} and
  // stored {b: 3} give {a: 1, b: 3}.
  Dictionary merged = registered_;
  for (const auto& [key, value] : values_) {
    merged.insert_or_assign(key, value);
  }
  return merged;
}

bool UserDefaults::synchronize(Ref<Error>* error) {
  // Held across the write so that two synchronize calls cannot put an older state on disk last.
  std::lock_guard lock(mutex_);
  // With no change since the load or the last write, the disk is not touched and loadError_ stays
  // as it is.
  if (!dirty_) {
    return true;
  }
  // The file is tried only once its folder exists. On failure dirty_ stays true, so the next call
  // tries again.
  if (!FileUtils::createDirectories(file_.parent_path(), error) ||
      !PropertyList::writeFile(file_, Value(values_), PropertyListFormat::Xml, error)) {
    return false;
  }
  dirty_ = false;
  loadError_ = nullptr;
  return true;
}

}  // namespace pal
