#pragma once
// pal::Bundle: a folder of resources with an information dictionary: the application's own (the main
// bundle) or a framework or helper bundle inside it. Answers the bundle facts, finds resources and looks
// up localized strings.
//
// Layout of a bundle on Linux: <root>/resources/ holds Info.plist, the resources and <lang>.lproj/
// folders with one string table per file (<Table>.strings, an XML property list dictionary);
// <root>/frameworks/ holds framework bundles (<Name>.framework/, each laid out the same way) and
// <root>/plugins/ the built-in plug-ins. The main bundle's root is, first found:
//   1. $PLAYER_BUNDLE_ROOT when set (tests and development);
//   2. installed: <prefix>/share/<executable name>/ for an executable in <prefix>/bin, when it holds
//      resources/Info.plist;
//   3. the build tree: the source repository, whose resources/ folder is the main bundle's resources.

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

namespace pal {

class Bundle : public Object {
 public:
  static constexpr const char* kRootEnvironmentVariable = "PLAYER_BUNDLE_ROOT";

  // The application's bundle. Made once per root: it is made again only when the root changes (a test
  // that points PLAYER_BUNDLE_ROOT elsewhere).
  static Ref<Bundle> mainBundle();
  static std::filesystem::path mainBundleRoot();
  // A bundle for an existing folder; nullptr when there is no folder at the path.
  static Ref<Bundle> bundleWithPath(const std::filesystem::path& path);

  explicit Bundle(std::filesystem::path root);

  const std::filesystem::path& bundlePath() const { return root_; }
  std::filesystem::path resourcePath() const { return root_ / "resources"; }
  std::filesystem::path privateFrameworksPath() const { return root_ / "frameworks"; }
  std::filesystem::path builtInPlugInsPath() const { return root_ / "plugins"; }
  // The running program for the main bundle; <root>/<CFBundleExecutable> for any other bundle.
  std::optional<std::filesystem::path> executablePath() const;

  // resources/Info.plist, read once; empty when it is missing or unreadable.
  const Dictionary& infoDictionary() const { return info_; }
  Value objectForInfoDictionaryKey(std::string_view key) const;
  std::optional<std::string> bundleIdentifier() const;
  std::optional<std::string> shortVersion() const;   // CFBundleShortVersionString
  std::optional<std::string> bundleVersion() const;  // CFBundleVersion
  // The name of the program's own folders in the XDG base directories: CFBundleExecutable in lower case,
  // spaces as "-", leading dots dropped (the folders are neither hidden nor awkward in a shell); "player"
  // when nothing usable is left.
  std::string folderName() const;

  // resources/<name>.<ext>, else resources/<lang>.lproj/<name>.<ext>; empty when missing. Names with
  // "/" or ".." are refused, so a lookup never leaves the resources folder.
  std::optional<std::filesystem::path> pathForResource(std::string_view name, std::string_view ext) const;

  // The text for the key in the table ("Localizable" when empty), looked up in each language of
  // preferredLocalizations() in order; when no table has it: the default value when it is not empty,
  // otherwise the key itself.
  std::string localizedString(std::string_view key,
                              std::string_view defaultValue,
                              std::string_view table) const;
  // The user's languages that the bundle has a <lang>.lproj folder for, in the user's order; then the
  // development language (CFBundleDevelopmentRegion, else "en") and "Base". The user's languages come
  // from the environment as gettext reads them: LANGUAGE (a ":" list, heeded only when the locale is not
  // C or POSIX), then the locale of LC_ALL, LC_MESSAGES or LANG (the first set). "zh_CN.UTF-8" matches a
  // "zh_CN", "zh-CN", "zh-Hans" or "zh" folder, in that order.
  std::vector<std::string> preferredLocalizations() const;
  // The user's languages from the environment as above ("zh_CN", "de"), without codeset or modifier.
  static std::vector<std::string> environmentLanguages();

 private:
  const Dictionary* stringTable(const std::string& language, const std::string& table) const;
  std::optional<std::string> infoString(std::string_view key) const;

  std::filesystem::path root_;
  Dictionary info_;
  std::vector<std::string> localizations_;  // names of the resources' <lang>.lproj folders but Base
  bool isMain_ = false;
  mutable std::mutex tablesMutex_;
  mutable std::map<std::string, std::optional<Dictionary>> tables_;  // "<lang>/<table>" -> table
};

}  // namespace pal
