/*
 * Checks the description text, fields and equality of error objects, both those made directly and
 * those made from an errno value and a path.
 */
#include <gtest/gtest.h>

#include <cerrno>

#include "pal/foundation/Error.h"

namespace {

TEST(ErrorTest, LocalizedDescriptionComesFromUserInfoOrTheGenericText) {
  auto described = pal::Error::make("Domain", 7, {{pal::kErrorLocalizedDescriptionKey, "disk full"}});
  EXPECT_EQ(described->localizedDescription(), "disk full");

  auto bare = pal::Error::make("Domain", 7);
  EXPECT_EQ(bare->localizedDescription(), "The operation couldn't be completed. (Domain error 7.)");

  // A description that is not text is passed over, not converted: the integer 42 leads to the same
  // generic sentence as no entry at all.
  auto notText = pal::Error::make("Domain", 7, {{pal::kErrorLocalizedDescriptionKey, 42}});
  EXPECT_EQ(notText->localizedDescription(), "The operation couldn't be completed. (Domain error 7.)");
}

TEST(ErrorTest, PosixErrorCarriesCodeAndPath) {
  auto error = pal::posixError(ENOENT, "/nowhere");
  EXPECT_EQ(error->domain(), pal::kPOSIXErrorDomain);
  EXPECT_EQ(error->code(), ENOENT);
  EXPECT_EQ(error->userInfo().at(pal::kErrorFilePathKey), pal::Value("/nowhere"));
  EXPECT_FALSE(error->localizedDescription().empty());
  // Equality reaches into the user info: domain and code agree in both comparisons, and the path
  // alone decides.
  EXPECT_TRUE(error->isEqual(*pal::posixError(ENOENT, "/nowhere")));
  EXPECT_FALSE(error->isEqual(*pal::posixError(ENOENT, "/elsewhere")));
}

}  // namespace
