/*
 * Checks how a bundle reads its Info.plist, chooses languages and finds resources and localized
 * text, using small folder trees written under temporary directories. The fixture lays out such a
 * tree before each test and points the root environment variable at it, so Bundle::mainBundle()
 * reads the tree and not the program's own resources. Tests that want the repository's resources
 * unset the variable first, while others build a Bundle directly from a path. Language tests
 * change the locale variables through LocaleEnvironment, which puts them back. These variables
 * belong to the whole process, so the tests can't run side by side on threads.
 */
#include "pal/foundation/Bundle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"

namespace pal {
namespace {

// The body goes in unescaped, so callers must pass well-formed key and value elements. An empty
// body gives a valid, empty dictionary.
std::string plist(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>" + body +
         "</dict></plist>\n";
}

// The four variables the user's languages come from, put back as they were when it ends.
class LocaleEnvironment {
 public:
  // Copies each value, because the pointer getenv returns may stop being valid once setenv changes
  // the variable. An unset variable is saved as nullopt, which keeps it apart from one set to an
  // empty string.
  LocaleEnvironment() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  // Being a destructor, this also runs when an ASSERT leaves the test early, so later tests don't
  // inherit the languages.
  ~LocaleEnvironment() {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      put(kNames[i], saved_[i] ? saved_[i]->c_str() : nullptr);
    }
  }
  // nullptr unsets the variable.
  void set(const char* language, const char* lcAll, const char* lcMessages, const char* lang) {
    put("LANGUAGE", language);
    put("LC_ALL", lcAll);
    put("LC_MESSAGES", lcMessages);
    put("LANG", lang);
  }

 private:
  static void put(const char* name, const char* value) { value ? setenv(name, value, 1) : unsetenv(name); }
  // saved_ is filled and read back by position in this list: saved_[1] is the old LC_ALL.
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};
  std::vector<std::optional<std::string>> saved_;
};

// GoogleTest builds a new fixture object for each test, so a file that one test rewrites or adds
// under root_ doesn't reach the next.
class BundleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // This names neither an executable nor a development region, so tests using this tree see what
    // a bundle does without them. The folder-name and development-region tests write their own
    // Info.plist.
    testsupport::writeFile(root_ / "resources" / "Info.plist",
                           plist("<key>CFBundleIdentifier</key><string>com.example.player</string>"
                                 "<key>CFBundleShortVersionString</key><string>1.0.3</string>"
                                 "<key>CFBundleVersion</key><string>1.0.3.1022</string>"
                                 "<key>AppChannel</key><dict><key>AppChannelType</key><integer>2</integer>"
                                 "<key>AppChannelID</key><string>1001</string><key>AppChannelName</"
                                 "key><string>store</string></dict>"));
    // Key 1017.5 stands in both English and Base with different texts, so a lookup shows which one
    // won. Key 0.0 is in Base alone, and "number" holds an integer to show that only strings count
    // as translations.
    testsupport::writeFile(root_ / "resources" / "en.lproj" / "LocalizedError.strings",
                           plist("<key>1017.5</key><string>The server did not answer.</string>"
                                 "<key>number</key><integer>5</integer>"));
    testsupport::writeFile(root_ / "resources" / "Base.lproj" / "LocalizedError.strings",
                           plist("<key>1017.5</key><string>base text</string>"
                                 "<key>0.0</key><string>Something went wrong.</string>"));
    testsupport::writeFile(root_ / "resources" / "ControlBar.plist", plist(""));
    // Exists only inside en.lproj, so finding it proves the search went through the languages.
    testsupport::writeFile(root_ / "resources" / "en.lproj" / "Main.layout", "layout");
    // Must come before the test body calls mainBundle(), which takes its root from this variable.
    setenv(Bundle::kRootEnvironmentVariable, root_.path().c_str(), 1);
  }
  // Unsetting a variable that is already unset does nothing, so tests that removed it themselves
  // need no special care.
  void TearDown() override { unsetenv(Bundle::kRootEnvironmentVariable); }

  testsupport::TempDir root_;
};

TEST_F(BundleTest, MainBundleFactsComeFromTheOverriddenRoot) {
  auto bundle = Bundle::mainBundle();
  EXPECT_EQ(bundle->bundlePath(), root_.path());
  EXPECT_EQ(bundle->bundleIdentifier(), "com.example.player");
  EXPECT_EQ(bundle->shortVersion(), "1.0.3");
  EXPECT_EQ(bundle->bundleVersion(), "1.0.3.1022");
  // The nested dictionary must come back whole and with its types kept: the type is the integer 2,
  // while the ID is the string "1001".
  EXPECT_EQ(bundle->objectForInfoDictionaryKey("AppChannel"),
            Value(Dictionary{{"AppChannelType", 2}, {"AppChannelID", "1001"}, {"AppChannelName", "store"}}));
  EXPECT_TRUE(bundle->objectForInfoDictionaryKey("absent").isNull());
  EXPECT_EQ(bundle->resourcePath(), root_ / "resources");
  // SetUp makes no frameworks or plugins folder, so these paths are derived from the root without
  // needing the folders to exist.
  EXPECT_EQ(bundle->privateFrameworksPath(), root_ / "frameworks");
  EXPECT_EQ(bundle->builtInPlugInsPath(), root_ / "plugins");
  EXPECT_EQ(Bundle::mainBundle(), bundle);  // made once per root
}

TEST_F(BundleTest, WithoutTheOverrideTheRepositoryResourcesAreTheMainBundle) {
  // Undoes what SetUp set. When tests share a process, earlier ones may already have asked for a
  // main bundle under another root, so the variable has to be looked at again on each call.
  unsetenv(Bundle::kRootEnvironmentVariable);
  auto bundle = Bundle::mainBundle();
  EXPECT_EQ(bundle->bundleIdentifier(), "com.wexmoor.kivoplayermac");
  const Value& types = bundle->infoDictionary().at("CFBundleDocumentTypes");
  std::vector<std::string> extensions;
  // Gathers the extensions of all document types into one list, as it doesn't matter here which
  // type claims which extension.
  for (const Value& type : *types.asArray()) {
    for (const Value& ext : *type["CFBundleTypeExtensions"].asArray()) {
      extensions.push_back(ext.stringValue());
    }
  }
  for (const char* wanted : {"mp4", "mkv", "mp3", "flac", "srt", "ass"}) {
    EXPECT_NE(std::find(extensions.begin(), extensions.end(), wanted), extensions.end()) << wanted;
  }
  EXPECT_TRUE(bundle->objectForInfoDictionaryKey("AppChannel").isDictionary());
}

TEST_F(BundleTest, TheFolderNameIsTheExecutableNameLowerCaseWithoutSpacesOrLeadingDots) {
  struct Case {
    const char* executable;  // nullptr: no CFBundleExecutable
    const char* folder;
  };
  // "My Player" becomes "my-player": lower case, with the space turned into a hyphen. "..." has
  // nothing left once its leading dots go, and "a/b" would name two folder levels, so both fall
  // back to "player". The last two rows tell an empty executable name from a missing key; both
  // give the same fallback.
  const Case cases[] = {
      {"KivoPlayer", "kivoplayer"},
      {"My Player", "my-player"},
      {".Hidden", "hidden"},
      {"...", "player"},
      {"a/b", "player"},
      {"..", "player"},
      {"", "player"},
      {nullptr, "player"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.executable ? c.executable : "(none)");
    // Each case gets its own root and its own Bundle, so no result can come from a main bundle
    // made earlier.
    testsupport::TempDir root;
    const std::string executable =
        c.executable ? "<key>CFBundleExecutable</key><string>" + std::string(c.executable) + "</string>" : "";
    testsupport::writeFile(root / "resources" / "Info.plist", plist(executable));
    EXPECT_EQ(Bundle(root.path()).folderName(), c.folder);
  }
  unsetenv(Bundle::kRootEnvironmentVariable);
  EXPECT_EQ(Bundle::mainBundle()->folderName(), "kivoplayer");
}

TEST_F(BundleTest, PreferredLocalizationsFollowTheEnvironmentsLanguagesThatTheBundleHas) {
  // The folder names mix hyphens and an underscore on purpose: the locale pt_BR must find pt-BR
  // and fr_CA must find fr_CA, each reported as the folder spells it. The en and Base folders come
  // from SetUp.
  for (const char* folder : {"de", "zh-Hans", "pt-BR", "fr_CA"}) {
    std::filesystem::create_directories(root_ / "resources" / (std::string(folder) + ".lproj"));
  }
  struct Case {
    const char* name;
    const char* language;  // LANGUAGE, LC_ALL, LC_MESSAGES, LANG; nullptr: unset
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    std::vector<std::string> expected;
  };
  // In the list case, zh_CN gives zh-Hans, xx has no folder and is skipped, de matches, then LANG
  // adds pt-BR, and en and Base close the list. In the LC_ALL case only de appears, because the
  // first locale variable that is set hides the others. An English user gets en once, not a second
  // time as the fallback.
  const Case cases[] = {
      {"Nothing set", nullptr, nullptr, nullptr, nullptr, {"en", "Base"}},
      {"C locale", nullptr, nullptr, nullptr, "C.UTF-8", {"en", "Base"}},
      {"LANGUAGE beside the C locale is ignored", "de", nullptr, nullptr, "C", {"en", "Base"}},
      {"LANGUAGE without a locale is ignored", "de", nullptr, nullptr, nullptr, {"en", "Base"}},
      {"LANG with codeset", nullptr, nullptr, nullptr, "de_DE.UTF-8", {"de", "en", "Base"}},
      {"Modifier dropped", nullptr, nullptr, nullptr, "de_AT@euro", {"de", "en", "Base"}},
      {"Simplified Chinese by script", nullptr, nullptr, nullptr, "zh_CN.UTF-8", {"zh-Hans", "en", "Base"}},
      {"Traditional Chinese has no folder", nullptr, nullptr, nullptr, "zh_TW.UTF-8", {"en", "Base"}},
      {"Region with a hyphen", nullptr, nullptr, nullptr, "pt_BR.UTF-8", {"pt-BR", "en", "Base"}},
      {"Region with an underscore", nullptr, nullptr, nullptr, "fr_CA.UTF-8", {"fr_CA", "en", "Base"}},
      {"LANGUAGE list in order, then the locale",
       "zh_CN:xx:de",
       nullptr,
       nullptr,
       "pt_BR.UTF-8",
       {"zh-Hans", "de", "pt-BR", "en", "Base"}},
      {"LC_ALL before LC_MESSAGES before LANG",
       nullptr,
       "de_DE.UTF-8",
       "zh_CN.UTF-8",
       "pt_BR",
       {"de", "en", "Base"}},
      {"LC_MESSAGES before LANG", nullptr, nullptr, "zh_CN.UTF-8", "de_DE", {"zh-Hans", "en", "Base"}},
      {"English user", nullptr, nullptr, nullptr, "en_GB.UTF-8", {"en", "Base"}},
      {"Unknown language only", nullptr, nullptr, nullptr, "xx_YY", {"en", "Base"}},
  };
  LocaleEnvironment environment;
  // One bundle serves all the cases, so the languages must be worked out from the environment on
  // each call; a list kept from the first case would fail the later ones.
  const Bundle bundle(root_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Sets or unsets all four variables, so nothing carries over from the case before or from the
    // machine running the test.
    environment.set(c.language, c.lcAll, c.lcMessages, c.lang);
    EXPECT_EQ(bundle.preferredLocalizations(), c.expected);
  }
}

// The tree has en.lproj but no de.lproj, yet the result is de and Base without en. The region
// takes the place of English and is listed whether or not its folder exists.
TEST_F(BundleTest, TheDevelopmentRegionIsTheFallbackLanguage) {
  testsupport::writeFile(root_ / "resources" / "Info.plist",
                         plist("<key>CFBundleDevelopmentRegion</key><string>de</string>"));
  LocaleEnvironment environment;
  environment.set(nullptr, nullptr, nullptr, "C");
  EXPECT_EQ(Bundle(root_.path()).preferredLocalizations(), (std::vector<std::string>{"de", "Base"}));
}

TEST_F(BundleTest, ResourcesAreFoundInPlaceOrLocalizedAndNeverOutsideTheFolder) {
  auto bundle = Bundle::mainBundle();
  EXPECT_EQ(bundle->pathForResource("ControlBar", "plist"), root_ / "resources" / "ControlBar.plist");
  // The locale isn't fixed here, but en and Base are the only language folders in the tree, so the
  // user's own languages can't change the result.
  EXPECT_EQ(bundle->pathForResource("Main", "layout"), root_ / "resources" / "en.lproj" / "Main.layout");
  EXPECT_FALSE(bundle->pathForResource("Missing", "plist"));
  // The file really exists, so the refusal below comes from the name leaving the resource folder
  // and not from a failed lookup.
  testsupport::writeFile(root_ / "outside.txt", "x");
  EXPECT_FALSE(bundle->pathForResource("../outside", "txt"));
  EXPECT_FALSE(bundle->pathForResource("..", ""));
  // This path exists as well, inside the resource folder, but a name may not reach into a language
  // folder by itself.
  EXPECT_FALSE(bundle->pathForResource("en.lproj/Main", "layout"));
}

TEST_F(BundleTest, LocalizedStringsFallBackThroughLanguagesToTheDefaultOrTheKey) {
  auto bundle = Bundle::mainBundle();
  struct Case {
    const char* key;
    const char* defaultValue;
    const char* table;
    const char* expected;
  };
  // The table name with ".." leads to the real English file, so getting the key back shows that a
  // table name can't be used as a path. The "number" row finds its key but not a string, and is
  // treated as missing.
  const Case cases[] = {
      {"1017.5", "", "LocalizedError", "The server did not answer."},  // English first
      {"0.0", "", "LocalizedError", "Something went wrong."},          // then Base
      {"1017.9", "", "LocalizedError", "1017.9"},                      // missing: the key
      {"1017.9", "fallback", "LocalizedError", "fallback"},            // missing: the default
      {"number", "", "LocalizedError", "number"},                      // not a string
      {"1017.5", "", "NoSuchTable", "1017.5"},
      {"1017.5", "", "../resources/en.lproj/LocalizedError", "1017.5"},
      {"greeting", "Hello", "", "Hello"},  // default table "Localizable" is absent
  };
  for (const auto& c : cases) {
    EXPECT_EQ(bundle->localizedString(c.key, c.defaultValue, c.table), c.expected)
        << c.key << " in " << c.table;
  }
}

TEST_F(BundleTest, FrameworkAndHelperBundlesAreOpenedByPath) {
  auto main = Bundle::mainBundle();
  auto frameworkPath = main->privateFrameworksPath() / "KVPEngine.framework";
  // Only the Info.plist is written, not the executable, so executablePath() below must join the
  // bundle path and the CFBundleExecutable name without looking for the file.
  testsupport::writeFile(frameworkPath / "resources" / "Info.plist",
                         plist("<key>CFBundleIdentifier</key><string>com.example.engine</string>"
                               "<key>CFBundleExecutable</key><string>KVPEngine</string>"));
  auto framework = Bundle::bundleWithPath(frameworkPath);
  ASSERT_TRUE(framework);
  EXPECT_EQ(framework->bundleIdentifier(), "com.example.engine");
  EXPECT_EQ(framework->executablePath(), frameworkPath / "KVPEngine");
  EXPECT_FALSE(Bundle::bundleWithPath(main->privateFrameworksPath() / "Missing.framework"));

  // A folder without an Info.plist still opens as a bundle with no facts, whereas the missing
  // folder above gives no bundle.
  std::filesystem::create_directories(root_ / "bare");
  auto bare = Bundle::bundleWithPath(root_ / "bare");
  ASSERT_TRUE(bare);
  EXPECT_TRUE(bare->infoDictionary().empty());
  EXPECT_FALSE(bare->bundleIdentifier());
  EXPECT_FALSE(bare->executablePath());
  // The main bundle's Info.plist names no executable either, yet it has a path where the bare
  // bundle has none.
  EXPECT_TRUE(main->executablePath().has_value());
}

TEST_F(BundleTest, ACorruptInfoPlistGivesAnEmptyDictionary) {
  // Begins with the signature of a binary property list and then breaks off, so reading fails
  // after the format is recognized. The bundle must still open, just as if it had no Info.plist.
  testsupport::writeFile(root_ / "broken" / "resources" / "Info.plist", "bplist00 broken");
  auto bundle = Bundle::bundleWithPath(root_ / "broken");
  ASSERT_TRUE(bundle);
  EXPECT_TRUE(bundle->infoDictionary().empty());
}

}  // namespace
}  // namespace pal
