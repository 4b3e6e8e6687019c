/*
 * Checks how application settings and framework bundles are read from property lists on disk, and
 * how support folders are made under the documents directory. Version and channel rules are tried
 * first with values passed in, then with the main bundle's Info.plist. Tests that need other
 * contents write a temporary bundle and point PLAYER_BUNDLE_ROOT at it before making the calls,
 * since that variable decides which bundle is read.
 */
#include "KVPEngine/AppInfoConfig/KVPConfig.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "KVPBaseKit/FileAccess/MZRFileAccess.h"
#include "KVPEngine/PluginControl/MZRPluginController.h"
#include "pal/foundation/ProcessInfo.h"
#include "tests/support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Leaves the dict and plist elements open, so each use must add its keys and then close both.
const char* kPlistHead = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";

// A bundle version that already begins with the short version is used alone; otherwise the two are
// joined with a full stop, so 1.0.3 and 1022 give 1.0.3.1022. Whichever part is missing counts as
// 0.
TEST(KVPConfigTest, VersionTexts) {
  struct Case {
    std::optional<std::string> shortVersion, bundleVersion;
    std::string expected;
  };
  for (const Case& c : std::vector<Case>{{"1.0.3", "1.0.3.1022", "1.0.3.1022"},
                                         {"1.0.3", "1022", "1.0.3.1022"},
                                         {std::nullopt, "1022", "0.1022"},
                                         {"1.0.3", std::nullopt, "1.0.3.0"}}) {
    EXPECT_EQ(KVPConfig::appVersion(c.shortVersion, c.bundleVersion), c.expected);
  }
  // The repository's own Info.plist.
  EXPECT_EQ(KVPConfig::appVersion(), "1.0.0.1");
  // The parts are weighted 1000000, 10000 and 1: 1.2.3 gives 1000000 + 20000 + 3 = 1020003.
  // Missing parts count as 0, but an empty text stays empty.
  EXPECT_EQ(KVPConfig::convertVersionStrToNumber("1.2.3"), "1020003");
  EXPECT_EQ(KVPConfig::convertVersionStrToNumber("3"), "3000000");
  EXPECT_EQ(KVPConfig::convertVersionStrToNumber(""), "");
  auto os = pal::ProcessInfo::operatingSystemVersion();
  EXPECT_EQ(KVPConfig::systemVersion(), std::to_string(os.majorVersion) + "." +
                                            std::to_string(os.minorVersion) + "." +
                                            std::to_string(os.patchVersion));
  EXPECT_TRUE(KVPConfig::isOperatingSystemAtLeastVersion(os.majorVersion, 0, 0));
  EXPECT_FALSE(KVPConfig::isOperatingSystemAtLeastVersion(os.majorVersion + 1, 0, 0));
  EXPECT_FALSE(KVPConfig::appSandBox());
}

TEST(KVPConfigTest, ChannelInformationFromInfoPlist) {
  // The id is given as text and still read as the number 1001.
  MZRAppChannelInfo full(
      {{"AppChannel",
        pal::Dictionary{{"AppChannelType", 2}, {"AppChannelID", "1001"}, {"AppChannelName", "store"}}}});
  EXPECT_EQ(full.appChannelType(), 2);
  EXPECT_EQ(full.appChannelID(), 1001);
  EXPECT_EQ(full.appChannelName(), "store");
  // A missing channel entry and one of the wrong type behave alike: numbers are 0 and the name is
  // absent.
  for (const pal::Dictionary& info :
       {pal::Dictionary{}, pal::Dictionary{{"AppChannel", "not a dictionary"}}}) {
    MZRAppChannelInfo empty(info);
    EXPECT_EQ(empty.appChannelType(), 0);
    EXPECT_EQ(empty.appChannelID(), 0);
    EXPECT_FALSE(empty.appChannelName());
  }
  // Read afresh from the main bundle on every call.
  EXPECT_EQ(KVPConfig::appChannelInfo()->appChannelName(), "linux");
  testsupport::TempDir root;
  testsupport::writeFile(
      root / "resources/Info.plist",
      std::string(kPlistHead) +
          "<key>AppChannel</key><dict><key>AppChannelID</key><integer>7</integer></dict></dict></plist>");
  // Set only after the check on the repository's own bundle, so the change from "linux" to id 7
  // shows that nothing is cached.
  setenv("PLAYER_BUNDLE_ROOT", root.path().c_str(), 1);
  EXPECT_EQ(KVPConfig::appChannelInfo()->appChannelID(), 7);
  unsetenv("PLAYER_BUNDLE_ROOT");
}

TEST(KVPConfigTest, ApplicationSupportFolders) {
  const fs::path document = *MZRFileAccess::documentPath();
  EXPECT_EQ(KVPConfig::applicationSupportDirectoryWithFolderName("abc"), (document / "abc").string());
  // Asking for the path also creates the folder.
  EXPECT_TRUE(fs::is_directory(document / "abc"));
  EXPECT_EQ(KVPConfig::applicationSupportDirectoryWithFolderName(std::nullopt), document.string());
  testsupport::writeFile(document / "plain", "a file");
  // The name is taken by a regular file, so no folder can be made and no path is returned.
  EXPECT_FALSE(KVPConfig::applicationSupportDirectoryWithFolderName("plain"));
  for (const char* name : {"..", "../x", "a/b", "."}) {
    EXPECT_FALSE(KVPConfig::applicationSupportDirectoryWithFolderName(name)) << name;
  }
  // Had "../x" been accepted, the folder would have appeared here, beside the documents directory.
  EXPECT_FALSE(fs::exists(document.parent_path() / "x"));
}

TEST(MZRPluginControllerTest, ControllersForTheTwoFrameworkBundles) {
  testsupport::TempDir root;
  testsupport::writeFile(root / "resources/Info.plist", std::string(kPlistHead) + "</dict></plist>");
  testsupport::writeFile(root / "frameworks/KVPEngine.framework/resources/Info.plist",
                         std::string(kPlistHead) + "</dict></plist>");
  testsupport::writeFile(root / "frameworks/KVPPlatform.framework/resources/Extensions.plist",
                         std::string(kPlistHead) +
                             "<key>MZRExtensions</key><array><dict><key>MZRExtensionIdentifier</"
                             "key><string>platform.one</string>"
                             "</dict></array></dict></plist>");
  setenv("PLAYER_BUNDLE_ROOT", root.path().c_str(), 1);

  auto engine = MZRPluginController::initWithFrameworkName("KVPEngine.framework");
  ASSERT_TRUE(engine);
  // This framework has an Info.plist but no Extensions.plist, which is valid and gives a
  // controller without managers.
  EXPECT_TRUE(engine->extensionManagers().empty());
  auto platform = MZRPluginController::initWithFrameworkName("KVPPlatform.framework");
  ASSERT_TRUE(platform);
  ASSERT_EQ(platform->extensionManagers().size(), 1u);
  EXPECT_NE(platform->description().find("<ExtensionManagers: "), std::string::npos);
  EXPECT_NE(platform->description().find("platform.one"), std::string::npos);

  EXPECT_FALSE(MZRPluginController::initWithFrameworkName("Missing.framework"));
  // The path leads to a framework that exists, so the refusal is due to the form of the name and
  // not to a missing bundle.
  EXPECT_FALSE(MZRPluginController::initWithFrameworkName("../frameworks/KVPEngine.framework"));
  EXPECT_TRUE(MZRPluginController::initWithFrameworkName(std::nullopt));
  EXPECT_FALSE(engine->loadPluginWithBundle(nullptr));
}

}  // namespace
