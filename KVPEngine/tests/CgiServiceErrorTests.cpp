// The services' three-part errors are made and described as the player core's are, and their creation is
// logged at info level with the caller's user info.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "KVPEngine/Network/CGIService/MZRCgiServiceError.h"
#include "KVPEngine/tests/NetworkTestServer.h"
#include "tests/support/ErrorTableBundle.h"

namespace {

std::string descriptionOf(const pal::Ref<pal::Error>& error) {
  auto it = error->userInfo().find(pal::kErrorLocalizedDescriptionKey);
  return it == error->userInfo().end() ? std::string("<none>") : it->second.stringValue();
}

TEST(CgiServiceErrorTests, DescriptionFallsBackToTheGenericText) {
  // The lookup goes from the exact "module.code" entry to "module.0" and then to "0.0". So
  // 1017.130002 has no entry of its own and takes "upgrade trouble", while 1020.777 has neither an
  // exact entry nor a 1020.0 and ends at "generic".
  testsupport::ErrorTableBundle table(
      {{"1020.130006", "refused"}, {"1017.0", "upgrade trouble"}, {"0.0", "generic"}});
  struct Case {
    std::int64_t module;
    std::int64_t code;
    const char* expected;
  } cases[] = {{1020, 130006, "refused"}, {1017, 130002, "upgrade trouble"}, {1020, 777, "generic"}};
  for (const auto& c : cases) {
    auto error = MZRCgiServiceError::errorWithDomain(MZRCgiServiceErrorDomain, c.module, c.code, 4);
    EXPECT_EQ(descriptionOf(error), c.expected) << c.module << "." << c.code;
    EXPECT_EQ(MZRCgiServiceError::module(*error), c.module);
    EXPECT_EQ(MZRCgiServiceError::detailCode(*error), 4);
  }
}

TEST(CgiServiceErrorTests, CreationIsLoggedAtInfoWithTheCallersUserInfo) {
  // The capture has to exist before the errors are made, because the log line is written during
  // creation.
  networktest::LogCapture capture;
  MZRCgiServiceError::errorWithDomain("dom", 1020, 130006, 9, pal::Dictionary{{"response", "02"}});
  // Leaving out the user info is what makes the second line end in "(null)".
  MZRCgiServiceError::errorWithDomain("dom", 1017, 130002, 0);
  const std::string log = capture.text();
  EXPECT_THAT(log, ::testing::HasSubstr("info NSError Create domain:dom, module:1020, code:130006, "
                                        "detaileCode:9, userInfo:"));
  // The reply text is looked for on its own, so the test does not depend on how a dictionary is
  // printed.
  EXPECT_THAT(log, ::testing::HasSubstr("02"));
  EXPECT_THAT(log, ::testing::HasSubstr("info NSError Create domain:dom, module:1017, code:130002, "
                                        "detaileCode:0, userInfo:(null)"));
}

}  // namespace
