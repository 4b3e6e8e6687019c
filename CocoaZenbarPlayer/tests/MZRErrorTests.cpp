// Three-part errors: the text form, descriptions from the strings table, the peer-download error parser.

#include <gtest/gtest.h>

#include <cstdlib>

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/KivoLive.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/P2PComponent.h"
#include "CocoaZenbarPlayer/tests/PlayerTestKit.h"
#include "pal/foundation/Bundle.h"
#include "tests/support/ErrorTableBundle.h"

namespace {

std::string descriptionOf(const pal::Ref<pal::Error>& error) {
  const auto& info = error->userInfo();
  auto it = info.find(pal::kErrorLocalizedDescriptionKey);
  return it == info.end() ? std::string("<none>") : it->second.stringValue();
}

TEST(MZRErrorTests, TextFormAndParts) {
  // The numbers are module, code and detail in that order, and only the middle one becomes the
  // error's own code.
  auto error = MZRError::errorWithDomain(MZRPlayerErrorDomain, 13, 1007, 2);
  EXPECT_EQ(MZRError::errorCodeString(*error), "13.1007.2");
  EXPECT_EQ(error->code(), 1007);
  EXPECT_EQ(MZRError::module(*error), 13);
  EXPECT_EQ(MZRError::detailCode(*error), 2);
  EXPECT_TRUE(MZRError::isThreeSegmentStyle(*error));

  auto plain = pal::Error::make("other", 5);
  EXPECT_EQ(MZRError::errorCodeString(*plain), "5");
  EXPECT_EQ(MZRError::module(*plain), 0);
  // One of the two extra parts is not enough: without detailCode the text falls back to the bare
  // code.
  auto half = pal::Error::make("other", 6, {{"moduleCode", 3}});
  EXPECT_FALSE(MZRError::isThreeSegmentStyle(*half));
  EXPECT_EQ(MZRError::errorCodeString(*half), "6");
  // Having both keys is enough for the dotted form; values that are not numbers count as 0, hence
  // "0.6.0".
  auto notNumbers = pal::Error::make("other", 6, {{"moduleCode", "x"}, {"detailCode", "y"}});
  EXPECT_EQ(MZRError::errorCodeString(*notNumbers), "0.6.0");

  // Given values are replaced; other user info is kept.
  auto replaced =
      MZRError::errorWithDomain("d", 1, 2, 3, pal::Dictionary{{"moduleCode", 99}, {"extra", "kept"}});
  EXPECT_EQ(MZRError::module(*replaced), 1);
  EXPECT_EQ(replaced->userInfo().at("extra"), pal::Value("kept"));
}

TEST(MZRErrorTests, DescriptionsComeFromTheTableMostSpecificFirst) {
  testsupport::ErrorTableBundle bundle(
      {{"13.1007", "cannot open"}, {"13.0", "player trouble"}, {"0.0", "generic"}});
  struct Case {
    // The lookup tries module.code, then module.0, then 0.0. For 13.5 there is no exact entry, so
    // "13.0" answers; for 7.1 both module entries are missing and "0.0" answers.
    std::int64_t module;
    std::int64_t code;
    const char* expected;
  } cases[] = {{13, 1007, "cannot open"}, {13, 5, "player trouble"}, {7, 1, "generic"}, {0, 0, "generic"}};
  for (const auto& c : cases) {
    EXPECT_EQ(descriptionOf(MZRError::errorWithDomain("d", c.module, c.code, 0)), c.expected)
        << c.module << "." << c.code;
  }
  // The caller's own description wins.
  auto own = MZRError::errorWithDomain("d", 13, 1007, 0,
                                       pal::Dictionary{{pal::kErrorLocalizedDescriptionKey, "mine"}});
  EXPECT_EQ(descriptionOf(own), "mine");
}

TEST(MZRErrorTests, WithoutAnyMatchingTextTheDescriptionStaysEmpty) {
  // The table leaves out "0.0", so 42.1 finds nothing at any of the three steps.
  testsupport::ErrorTableBundle bundle({{"13.1007", "cannot open"}, {"13.0", "player trouble"}});
  auto error = MZRError::errorWithDomain("d", 42, 1, 0);
  EXPECT_EQ(descriptionOf(error), "<none>");  // never the key "0.0" itself
  EXPECT_EQ(MZRError::localizedDescriptionWithDomain("d", 42, 1, 0), "");
}

TEST(MZRErrorTests, ShippedTableDescribesTheKnownModules) {
  // A root set in the environment could point to another table, so it is removed before the
  // shipped one is read.
  unsetenv(pal::Bundle::kRootEnvironmentVariable);
  EXPECT_FALSE(MZRError::localizedDescriptionWithDomain("d", 13, 1007, 0).empty());
  EXPECT_FALSE(MZRError::localizedDescriptionWithDomain("d", 1020, 140000, 0).empty());
  // Code 777 has to get the same text as code 0, the module's general entry.
  EXPECT_EQ(MZRError::localizedDescriptionWithDomain("d", 1020, 777, 0),
            MZRError::localizedDescriptionWithDomain("d", 1020, 0, 0));
}

TEST(MZRErrorTests, CreationIsLoggedAtInfoLevel) {
  auto log = LogRecorder::install();
  // The returned error is dropped because creating it is what writes the line.
  MZRError::errorWithDomain("dom", 1, 2, 3);
  EXPECT_TRUE(log->contains(ZNPLogLevelInfo,
                            "NSError Create domain:dom, module:1, code:2, detaileCode:3, userInfo:(null)"));
  // The default logger is shared, so the recorder is taken off before other tests log.
  ZNPLogger::defaultLogger().setDelegate(nullptr);
}

TEST(MZRErrorTests, PeerDownloadErrorStrings) {
  // The module stands before the semicolon, the code runs up to the first dot, and the detail
  // follows. A part that is missing or does not start with a number becomes 0, as in "4;.8".
  // Leading spaces and signs are accepted, a second dot ends the detail, so "1;2.3.4" gives 3, and
  // 99999999999 is held at 2147483647.
  struct Case {
    const char* text;
    std::int64_t module, code, detail;
  } cases[] = {
      {"3;1002.5", 3, 1002, 5}, {"7;42", 7, 42, 0},   {"abc", 0, 0, 0}, {" -2;+9.x", -2, 9, 0},
      {"4;.8", 4, 0, 8},        {"1;2.3.4", 1, 2, 3}, {";5", 0, 5, 0},  {"9;99999999999.1", 9, 2147483647, 1},
  };
  for (const auto& c : cases) {
    auto error = P2PComponent::errorWithP2PErrorString(c.text);
    // Even "abc" produces an error, with all three numbers 0.
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(error->domain(), MZRAppP2PErrorDomain);
    EXPECT_EQ(MZRError::module(*error), c.module) << c.text;
    EXPECT_EQ(error->code(), c.code) << c.text;
    EXPECT_EQ(MZRError::detailCode(*error), c.detail) << c.text;
  }
  EXPECT_EQ(P2PComponent::errorWithP2PErrorString(""), nullptr);
}

TEST(MZRErrorTests, AuthenticationFailureInAnyDomain) {
  // The code alone decides: 13083 matches in a plain error and in a three-part one, whatever the
  // domain, while its neighbour 13084 does not.
  EXPECT_TRUE(KivoLive::isAuthenticationFailureError(*pal::Error::make("x", 13083)));
  EXPECT_TRUE(KivoLive::isAuthenticationFailureError(*MZRError::errorWithDomain("y", 1, 13083, 0)));
  EXPECT_FALSE(KivoLive::isAuthenticationFailureError(*pal::Error::make("x", 13084)));
}

}  // namespace
