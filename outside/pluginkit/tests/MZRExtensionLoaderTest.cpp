/*
 * Runs the loader on real bundles written to temporary folders, covering its three outcomes:
 * nothing declared, usable declarations, and a file it cannot use. The error tells the first from
 * the last, since both answer an empty list.
 */
#include "outside/pluginkit/MZRExtensionLoader.h"

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

// Writes a minimal bundle and opens it. An empty plist means no Extensions.plist is written at
// all, not an empty file.
pal::Ref<pal::Bundle> bundleWithDeclarations(const testsupport::TempDir& dir, const std::string& plist) {
  testsupport::writeFile(dir / "resources/Info.plist",
                         "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>CFBundleIdentifier</key>"
                         "<string>com.example.framework</string></dict></plist>");
  if (!plist.empty()) {
    testsupport::writeFile(dir / "resources/Extensions.plist", plist);
  }
  return pal::Bundle::bundleWithPath(dir.path());
}

TEST(MZRExtensionLoaderTest, BundleWithoutDeclarationsAnswersEmpty) {
  testsupport::TempDir dir;
  pal::Ref<pal::Error> error;
  EXPECT_TRUE(MZRExtensionLoader::loadExtensionsForBundle(bundleWithDeclarations(dir, ""), &error).empty());
  EXPECT_FALSE(error);
  // No bundle at all is accepted too, and so is leaving out the error argument.
  EXPECT_TRUE(MZRExtensionLoader::loadExtensionsForBundle(nullptr).empty());
}

// Of four entries two survive: the dictionary without an identifier and the bare string are
// dropped. The identifiers b.second and a.first are out of alphabetical order, so a loader that
// sorted them would fail.
TEST(MZRExtensionLoaderTest, DeclarationsBecomeManagersInOrderSkippingEntriesWithoutIdentifier) {
  testsupport::TempDir dir;
  auto bundle = bundleWithDeclarations(
      dir,
      "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>MZRExtensions</key><array>"
      "<dict><key>MZRExtensionIdentifier</key><string>b.second</string><key>Kind</key><string>x</string></"
      "dict>"
      "<dict><key>Kind</key><string>no identifier</string></dict>"
      "<string>not a dictionary</string>"
      "<dict><key>MZRExtensionIdentifier</key><string>a.first</string></dict>"
      "</array></dict></plist>");
  auto managers = MZRExtensionLoader::loadExtensionsForBundle(bundle);
  ASSERT_EQ(managers.size(), 2u);
  EXPECT_EQ(managers[0]->identifier(), "b.second");
  // Keys other than the identifier stay readable through the manager.
  EXPECT_EQ(pal::Value(managers[0]->declaration())["Kind"], pal::Value("x"));
  EXPECT_EQ(managers[1]->identifier(), "a.first");
}

TEST(MZRExtensionLoaderTest, MalformedDeclarationsAnswerEmptyWithError) {
  // The first text cannot be parsed at all; the second is a valid property list whose root is an
  // array instead of a dictionary. Both must set the error.
  for (const std::string& bytes :
       {std::string("not a property list"),
        std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><array/></plist>")}) {
    testsupport::TempDir dir;
    pal::Ref<pal::Error> error;
    EXPECT_TRUE(
        MZRExtensionLoader::loadExtensionsForBundle(bundleWithDeclarations(dir, bytes), &error).empty());
    EXPECT_TRUE(error) << bytes;
  }
}

}  // namespace
