/*
 * Checks how a flat list of key and value strings becomes a request: pairs keep their order and
 * can be looked up by key, and malformed lists yield no request but an error. The parser looks at
 * the disk, so the log folder passed in has to exist, which is why each test makes a temporary
 * one.
 */
#include "outside/logupload/LogUploadRequest.h"

#include <gtest/gtest.h>

#include "outside/logupload/tests/LogUploadTestSupport.h"
#include "tests/support/TempDir.h"

namespace {

TEST(LogUploadRequestTest, ReadsTheSixteenArgumentsInOrder) {
  testsupport::TempDir dir;
  auto request = LogUploadRequest::parse(logupload_test::standardArguments(dir.path().string()));
  ASSERT_TRUE(request);
  // Sixteen strings make eight pairs.
  ASSERT_EQ(request->fields.size(), 8u);
  EXPECT_EQ(request->fields[0].first, "LogUploadCenterKivoNumber");
  EXPECT_EQ(request->value("LogUploadCenterAppVersion"), "1.0.3.1022");
  EXPECT_EQ(request->logDirectory(), dir.path().string());
}

TEST(LogUploadRequestTest, RefusesMalformedCommandLines) {
  testsupport::TempDir dir;
  const std::string folder = dir.path().string();
  // Each list breaks one rule. The unknown and repeated key cases name an existing folder, so the
  // folder check cannot be what refuses them.
  const std::vector<std::vector<std::string>> cases = {
      {},                                                                              // no log folder
      {"LogUploadCenterLogDirectory"},                                                 // odd count
      {"LogUploadCenterLogDirectory", folder, "Unknown", "x"},                         // unknown key
      {"LogUploadCenterLogDirectory", folder, "LogUploadCenterLogDirectory", folder},  // repeated key
      {"LogUploadCenterLogDirectory", folder + "/absent"},                             // not a folder
  };
  for (const auto& arguments : cases) {
    // A fresh error for each case, so one left by an earlier case cannot satisfy the check.
    pal::Ref<pal::Error> error;
    EXPECT_FALSE(LogUploadRequest::parse(arguments, &error)) << arguments.size();
    EXPECT_TRUE(error);
  }
}

}  // namespace
