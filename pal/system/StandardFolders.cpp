/*
 * Turns environment variables, the home folder and user-dirs.dirs into absolute, standardized
 * paths. The base directories go through baseDirectory, which prefers an XDG variable and
 * otherwise builds on the home folder; the program's folders append the main bundle's folder name
 * to them. Documents, pictures and videos share userDirectory, which finds its file through
 * preferencesDirectory, so XDG_CONFIG_HOME also decides which user-dirs.dirs is read. No result is
 * kept here between calls.
 */
#include "pal/system/StandardFolders.h"

#include <cstdlib>
#include <optional>
#include <sstream>

#include "pal/foundation/Bundle.h"
#include "pal/foundation/StringUtils.h"
#include "pal/system/SysfsFile.h"

namespace pal {

namespace {

// Absolute paths without a trailing "/" (except the root) and without "." or ".." steps.
std::string standardized(const std::string& path) {
  return stringByStandardizingPath(path);
}

// The XDG rule: a variable that is unset, empty or relative is ignored.
std::optional<std::string> absoluteVariable(const char* name) {
  const char* value = std::getenv(name);
  // The null test has to come first. An empty value needs no test of its own: its first character
  // is the terminator, which is not "/".
  if (!value || value[0] != '/') {
    return std::nullopt;
  }
  return standardized(value);
}

std::string baseDirectory(const char* variable, const char* fallbackBelowHome) {
  if (auto value = absoluteVariable(variable)) {
    return *value;
  }
  return standardized(StandardFolders::homeDirectory() + "/" + fallbackBelowHome);
}

// A value of user-dirs.dirs: "$HOME/relative" or "/absolute", in double quotes, with backslash escapes.
std::optional<std::string> userDirValue(std::string_view quoted, const std::string& home) {
  // The size test keeps a single quote character from counting as both the opening and the closing
  // one, and keeps size() - 2 below from wrapping around.
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') {
    return std::nullopt;
  }
  std::string value;
  const std::string_view inner = quoted.substr(1, quoted.size() - 2);
  for (std::size_t i = 0; i < inner.size(); ++i) {
    // The backslash is dropped and the character after it is taken as it stands, so \" gives a
    // plain quote. A backslash at the very end has nothing to escape and is kept.
    if (inner[i] == '\\' && i + 1 < inner.size()) {
      ++i;
    }
    value.push_back(inner[i]);
  }
  constexpr std::string_view kHome = "$HOME";
  // $HOME counts only as a whole step: "$HOME/Bilder" becomes the home folder plus "/Bilder",
  // while "$HOMEX/P" fails here, does not start with "/" either, and gives nothing.
  if (value.starts_with(kHome) && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
    return standardized(home + value.substr(kHome.size()));
  }
  if (value.starts_with('/')) {
    return standardized(value);
  }
  return std::nullopt;
}

}  // namespace

std::string StandardFolders::homeDirectory() {
  return standardized(pal::homeDirectory());
}

std::string StandardFolders::temporaryDirectory() {
  return absoluteVariable("TMPDIR").value_or("/tmp");
}

std::string StandardFolders::applicationSupportDirectory() {
  return baseDirectory("XDG_DATA_HOME", ".local/share");
}

std::string StandardFolders::cachesDirectory() {
  return baseDirectory("XDG_CACHE_HOME", ".cache");
}

std::string StandardFolders::preferencesDirectory() {
  return baseDirectory("XDG_CONFIG_HOME", ".config");
}

std::string StandardFolders::stateDirectory() {
  return baseDirectory("XDG_STATE_HOME", ".local/state");
}

std::string StandardFolders::programConfigDirectory() {
  return preferencesDirectory() + "/" + Bundle::mainBundle()->folderName();
}

std::string StandardFolders::programDataDirectory() {
  return applicationSupportDirectory() + "/" + Bundle::mainBundle()->folderName();
}

std::string StandardFolders::programStateDirectory() {
  return stateDirectory() + "/" + Bundle::mainBundle()->folderName();
}

std::string StandardFolders::programCacheDirectory() {
  return cachesDirectory() + "/" + Bundle::mainBundle()->folderName();
}

std::string StandardFolders::documentsDirectory() {
  return userDirectory("XDG_DOCUMENTS_DIR", "Documents");
}

std::string StandardFolders::picturesDirectory() {
  return userDirectory("XDG_PICTURES_DIR", "Pictures");
}

std::string StandardFolders::videosDirectory() {
  return userDirectory("XDG_VIDEOS_DIR", "Videos");
}

std::string StandardFolders::userDirectory(std::string_view key, std::string_view fallbackName) {
  const std::string home = homeDirectory();
  std::optional<std::string> found;
  if (auto text = SysfsFile::read(preferencesDirectory() + "/user-dirs.dirs")) {
    std::istringstream lines(*text);
    std::string line;
    while (std::getline(lines, line)) {
      const std::string entry = trim(line);
      const auto equals = entry.find('=');
      if (entry.starts_with('#') || equals == std::string::npos ||
          trim(std::string_view(entry).substr(0, equals)) != key) {
        continue;
      }
      // A later line wins, as it does when the shell reads the file.
      if (auto value = userDirValue(trim(std::string_view(entry).substr(equals + 1)), home)) {
        // Only a usable value gets here, so a later malformed line for the same key leaves an
        // earlier good one in place.
        found = std::move(value);
      }
    }
  }
  // The fallback serves three cases alike: no readable file, no line for the key, and no line
  // whose value could be used.
  return found.value_or(standardized(home + "/" + std::string(fallbackName)));
}

}  // namespace pal
