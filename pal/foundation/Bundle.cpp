/*
 * Resolves a bundle's root folder, loads its information dictionary and the names of its language
 * folders once in the constructor, and answers lookups from that state. Resource and string
 * lookups share one path: the environment's languages are matched against the folders found, and
 * the resulting list is walked until a file or key turns up. String tables are read on first use
 * and kept under a mutex, because the lookups are const and may come from several threads. Names
 * pass a check before they become part of a path.
 */
#include "pal/foundation/Bundle.h"

#include <algorithm>
#include <cstdlib>

#include "pal/foundation/FileUtils.h"
#include "pal/foundation/PropertyList.h"
#include "pal/foundation/StringUtils.h"

#ifndef PLAYER_SOURCE_ROOT
#define PLAYER_SOURCE_ROOT "."
#endif

namespace pal {
namespace {

// Refuses two dots anywhere, not just as a whole path component, so "a..b" fails too. A single dot
// passes, which lets "name.ext" through.
bool isSafeName(std::string_view name) {
  return !name.empty() && name.find('/') == std::string_view::npos &&
         name.find("..") == std::string_view::npos;
}

// Derives the root from the running program's own location: /opt/x/bin/app gives /opt/x/share/app.
// Without an Info.plist there the answer is empty, and mainBundleRoot() goes on to the source
// root.
std::optional<std::filesystem::path> installedRoot() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.parent_path().filename() != "bin") {
    return std::nullopt;
  }
  std::filesystem::path root = exe.parent_path().parent_path() / "share" / exe.filename();
  if (FileUtils::fileExists(root / "resources" / "Info.plist")) {
    return root;
  }
  return std::nullopt;
}

}  // namespace

std::filesystem::path Bundle::mainBundleRoot() {
  // A variable that is set but empty counts as unset; otherwise the root would be an empty path.
  if (const char* root = std::getenv(kRootEnvironmentVariable); root && *root) {
    return root;
  }
  if (auto root = installedRoot()) {
    return *root;
  }
  return PLAYER_SOURCE_ROOT;
}

Ref<Bundle> Bundle::mainBundle() {
  static std::mutex mutex;
  static Ref<Bundle> bundle;
  // The root is worked out again on each call, so a changed environment variable takes effect at
  // the next call. Callers still holding the earlier bundle keep it alive through their own
  // reference.
  std::filesystem::path root = mainBundleRoot();
  std::lock_guard lock(mutex);
  if (!bundle || bundle->root_ != root) {
    bundle = std::make_shared<Bundle>(root);
    bundle->isMain_ = true;
  }
  return bundle;
}

Ref<Bundle> Bundle::bundleWithPath(const std::filesystem::path& path) {
  if (path.empty() || !FileUtils::isDirectory(path)) {
    return nullptr;
  }
  return std::make_shared<Bundle>(path);
}

Bundle::Bundle(std::filesystem::path root) : root_(std::move(root)) {
  std::filesystem::path infoPath = resourcePath() / "Info.plist";
  if (FileUtils::fileExists(infoPath)) {
    // A file that does not parse, or whose top level is no dictionary, leaves info_ empty; key
    // lookups then find nothing and the callers' fallbacks apply.
    if (auto info = PropertyList::readFile(infoPath); info && info->isDictionary()) {
      info_ = *info->asDictionary();
    }
  }
  std::error_code error;
  // The error_code forms keep a missing resources folder from throwing: the loop does not run and
  // the bundle has no localizations.
  for (std::filesystem::directory_iterator it(resourcePath(), error), end; !error && it != end;
       it.increment(error)) {
    const std::filesystem::path& path = it->path();
    // "Base" is left out because it is no language to match; preferredLocalizations() appends it
    // itself as the last resort.
    if (path.extension() == ".lproj" && path.stem() != "Base" && it->is_directory(error)) {
      localizations_.push_back(path.stem().string());
    }
  }
}

std::vector<std::string> Bundle::environmentLanguages() {
  auto variable = [](const char* name) {
    const char* value = std::getenv(name);
    return std::string(value ? value : "");
  };
  // Codeset and modifier are no part of a language: "de_DE.UTF-8@euro" is "de_DE".
  auto language = [](std::string_view text) { return std::string(text.substr(0, text.find_first_of(".@"))); };
  std::string locale = variable("LC_ALL");
  if (locale.empty()) {
    locale = variable("LC_MESSAGES");
  }
  if (locale.empty()) {
    locale = variable("LANG");
  }
  const std::string localeLanguage = language(locale);
  std::vector<std::string> languages;
  // As gettext does: LANGUAGE counts only beside a real locale.
  if (!localeLanguage.empty() && localeLanguage != "C" && localeLanguage != "POSIX") {
    // With LANG=de_DE.UTF-8 and LANGUAGE=fr:de the result is "fr", "de", "de_DE": the list comes
    // first and the locale's own language closes it. Entries that are empty once stripped are
    // skipped.
    for (const auto& entry : split(variable("LANGUAGE"), ":")) {
      if (!language(entry).empty()) {
        languages.push_back(language(entry));
      }
    }
    languages.push_back(localeLanguage);
  }
  return languages;
}

std::vector<std::string> Bundle::preferredLocalizations() const {
  std::vector<std::string> preferred;
  // Keeps the first position of a name, so two user languages that fall back to the same folder do
  // not search it twice.
  auto add = [&preferred](const std::string& localization) {
    if (std::find(preferred.begin(), preferred.end(), localization) == preferred.end()) {
      preferred.push_back(localization);
    }
  };
  for (const auto& language : environmentLanguages()) {
    const std::string code = language.substr(0, language.find_first_of("_-"));
    const std::string region = code.size() < language.size() ? language.substr(code.size() + 1) : "";
    // Candidates run from most to least specific: "pt_BR" tries "pt_BR", "pt-BR", "pt", and
    // "zh_TW" tries "zh_TW", "zh-TW", "zh-Hant", "zh".
    std::vector<std::string> candidates = {language};
    if (!region.empty()) {
      candidates.push_back(code + "-" + region);
      if (code == "zh") {
        // Chinese folders are named after the script: traditional in Taiwan, Hong Kong and Macau.
        const bool traditional = region == "TW" || region == "HK" || region == "MO";
        candidates.push_back(traditional ? "zh-Hant" : "zh-Hans");
      }
    }
    candidates.push_back(code);
    for (const auto& candidate : candidates) {
      if (std::find(localizations_.begin(), localizations_.end(), candidate) != localizations_.end()) {
        add(candidate);
        // One folder per user language: once "pt-BR" is found, "pt" is not added for the same
        // entry.
        break;
      }
    }
  }
  // Added without checking for a folder. A name with no folder behind it finds no file or table,
  // and the search moves on.
  add(infoString("CFBundleDevelopmentRegion").value_or("en"));
  add("Base");
  return preferred;
}

Value Bundle::objectForInfoDictionaryKey(std::string_view key) const {
  auto it = info_.find(key);
  return it == info_.end() ? Value() : it->second;
}

// A value of another type, such as a number, is treated like a missing key.
std::optional<std::string> Bundle::infoString(std::string_view key) const {
  Value v = objectForInfoDictionaryKey(key);
  return v.isString() ? std::optional<std::string>(*v.asString()) : std::nullopt;
}

std::optional<std::string> Bundle::bundleIdentifier() const {
  return infoString("CFBundleIdentifier");
}

std::optional<std::string> Bundle::shortVersion() const {
  return infoString("CFBundleShortVersionString");
}

std::optional<std::string> Bundle::bundleVersion() const {
  return infoString("CFBundleVersion");
}

std::string Bundle::folderName() const {
  std::string name = toLower(infoString("CFBundleExecutable").value_or(""));
  std::replace(name.begin(), name.end(), ' ', '-');
  // When the name is nothing but dots, find_first_not_of gives npos and erase clears the whole
  // string, which the next check catches. "..My Player" ends up as "my-player".
  name.erase(0, name.find_first_not_of('.'));
  if (name.empty() || !isSafeName(name)) {
    return "player";
  }
  return name;
}

std::optional<std::filesystem::path> Bundle::executablePath() const {
  if (isMain_) {
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::nullopt : std::optional(exe);
  }
  auto name = infoString("CFBundleExecutable");
  // The name comes from the property list, so it must pass as a plain file name before it is
  // joined to the root.
  if (!name || !isSafeName(*name)) {
    return std::nullopt;
  }
  return root_ / *name;
}

std::optional<std::filesystem::path> Bundle::pathForResource(std::string_view name,
                                                             std::string_view ext) const {
  if (!isSafeName(name) || (!ext.empty() && !isSafeName(ext))) {
    return std::nullopt;
  }
  std::string file(name);
  if (!ext.empty()) {
    file += "." + std::string(ext);
  }
  // An unlocalized file wins over localized ones of the same name; the language folders are
  // searched only when it is missing.
  std::filesystem::path direct = resourcePath() / file;
  if (FileUtils::fileExists(direct)) {
    return direct;
  }
  for (const auto& language : preferredLocalizations()) {
    std::filesystem::path localized = resourcePath() / (language + ".lproj") / file;
    if (FileUtils::fileExists(localized)) {
      return localized;
    }
  }
  return std::nullopt;
}

const Dictionary* Bundle::stringTable(const std::string& language, const std::string& table) const {
  std::lock_guard lock(tablesMutex_);
  // The entry is made before the file is read and stays empty when there is no usable table, so a
  // missing file is looked for once and not at each lookup. The lock is held while reading, so two
  // threads cannot load the same table.
  auto [it, inserted] = tables_.try_emplace(language + "/" + table);
  if (inserted) {
    std::filesystem::path file = resourcePath() / (language + ".lproj") / (table + ".strings");
    if (FileUtils::fileExists(file)) {
      if (auto value = PropertyList::readFile(file); value && value->isDictionary()) {
        it->second = *value->asDictionary();
      }
    }
  }
  // Entries of a std::map stay where they are, so the pointer outlives the lock.
  return it->second ? &*it->second : nullptr;
}

std::string Bundle::localizedString(std::string_view key,
                                    std::string_view defaultValue,
                                    std::string_view table) const {
  std::string tableName = table.empty() ? "Localizable" : std::string(table);
  if (isSafeName(tableName)) {
    for (const auto& language : preferredLocalizations()) {
      const Dictionary* strings = stringTable(language, tableName);
      if (!strings) {
        continue;
      }
      // A table that lacks the key, or holds something other than a string for it, does not end
      // the search; the next language is tried.
      if (auto it = strings->find(key); it != strings->end() && it->second.isString()) {
        return *it->second.asString();
      }
    }
  }
  return std::string(defaultValue.empty() ? key : defaultValue);
}

}  // namespace pal
