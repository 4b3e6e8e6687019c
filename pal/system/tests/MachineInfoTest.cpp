/*
 * Runs MachineInfo on a temporary folder used as its root, so the answers depend on the files each
 * case writes and not on the machine. The parameterized test covers the platform UUID and the
 * order of its two sources, and the other two cover formatUUID on plain text and the model name.
 * In the inputs an absent value means that the file is not written; in the expectations it means
 * that there is no answer.
 */
#include "pal/system/MachineInfo.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/support/TempDir.h"

namespace {

// One set of files and the identifier they should give. An absent content and an empty one are
// different cases: the first leaves the file out, the second writes it with no bytes.
struct IdentifierCase {
  const char* name;
  std::optional<std::string> machineId;    // content of etc/machine-id, absent when nullopt
  std::optional<std::string> productUUID;  // content of sys/class/dmi/id/product_uuid
  std::optional<std::string> expected;
};

class PlatformUUIDTest : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(PlatformUUIDTest, ReadsTheMachineIdentifierInUpperCaseGroups) {
  const auto& c = GetParam();
  testsupport::TempDir root;
  if (c.machineId) {
    testsupport::writeFile(root / "etc/machine-id", *c.machineId);
  }
  if (c.productUUID) {
    testsupport::writeFile(root.path() / "sys/class/dmi/id/product_uuid", *c.productUUID);
  }
  // Built after the files are written, so the test holds whether the facts are read on
  // construction or on the call.
  pal::MachineInfo info(root.path());
  EXPECT_EQ(info.platformUUID(), c.expected);
  // The identifier is the same on every call.
  EXPECT_EQ(info.platformUUID(), info.platformUUID());
}

// Together the cases fix the order: a well-formed machine-id wins over the firmware's UUID, and a
// missing or malformed one gives way to it. The name goes into the googletest test name, so it
// must be unique and free of spaces and hyphens.
INSTANTIATE_TEST_SUITE_P(
    Sources,
    PlatformUUIDTest,
    ::testing::Values(
        IdentifierCase{"MachineId", "0123456789abcdef0123456789abcdef\n", std::nullopt,
                       "01234567-89AB-CDEF-0123-456789ABCDEF"},
        IdentifierCase{"MachineIdBeforeFirmware", "0123456789abcdef0123456789abcdef\n",
                       "4c4c4544-0042-3510-8051-b2c04f4a4d32\n", "01234567-89AB-CDEF-0123-456789ABCDEF"},
        IdentifierCase{"FirmwareWhenMachineIdMissing", std::nullopt, "4c4c4544-0042-3510-8051-b2c04f4a4d32\n",
                       "4C4C4544-0042-3510-8051-B2C04F4A4D32"},
        IdentifierCase{"FirmwareWhenMachineIdMalformed", "not-an-id\n",
                       "4c4c4544-0042-3510-8051-b2c04f4a4d32", "4C4C4544-0042-3510-8051-B2C04F4A4D32"},
        IdentifierCase{"UninitializedMachineIdIsNoIdentifier", "uninitialized\n", std::nullopt, std::nullopt},
        IdentifierCase{"PlaceholderFirmwareUUIDIsNoIdentifier", std::nullopt,
                       "00000000-0000-0000-0000-000000000000", std::nullopt},
        IdentifierCase{"AllFFirmwareUUIDIsNoIdentifier", std::nullopt, "ffffffff-ffff-ffff-ffff-ffffffffffff",
                       std::nullopt},
        IdentifierCase{"EmptyMachineId", "", std::nullopt, std::nullopt},
        IdentifierCase{"NothingReadable", std::nullopt, std::nullopt, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MachineInfoTest, FormatUUIDAcceptsOnlyThirtyTwoHexDigits) {
  struct Case {
    const char* text;
    std::optional<std::string> expected;
  };
  // The digit count alone does not decide: the text with misplaced hyphens still has 12 + 4 + 4 +
  // 12 = 32 digits and is refused.
  const Case cases[] = {
      {"0123456789abcdef0123456789abcdef", "01234567-89AB-CDEF-0123-456789ABCDEF"},
      {"01234567-89ab-cdef-0123-456789abcdef", "01234567-89AB-CDEF-0123-456789ABCDEF"},
      {"01234567-89AB-CDEF-0123-456789ABCDEF", "01234567-89AB-CDEF-0123-456789ABCDEF"},
      {"0123456789abcdef0123456789abcde", std::nullopt},      // 31 digits
      {"0123456789abcdef0123456789abcdef0", std::nullopt},    // 33 digits
      {"0123456789abcdef0123456789abcdeg", std::nullopt},     // not hexadecimal
      {"0123456789ab-cdef-0123-456789abcdef", std::nullopt},  // hyphens in the wrong places
      {"", std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pal::MachineInfo::formatUUID(c.text), c.expected) << c.text;
  }
}

TEST(MachineInfoTest, ModelIsTheTrimmedProductNameOrNothing) {
  struct Case {
    std::optional<std::string> productName;
    std::optional<std::string> expected;
  };
  // Trimming touches only the ends, so inner spaces stay. A lone newline trims to nothing and
  // gives the same answer as a missing file.
  const Case cases[] = {
      {"ThinkPad X1 Carbon Gen 9\n", "ThinkPad X1 Carbon Gen 9"},
      {"  Standard PC (Q35 + ICH9, 2009)  \n", "Standard PC (Q35 + ICH9, 2009)"},
      {"\n", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    // A new folder for each case keeps the missing-file case from finding the previous case's
    // product_name.
    testsupport::TempDir root;
    if (c.productName) {
      testsupport::writeFile(root.path() / "sys/class/dmi/id/product_name", *c.productName);
    }
    EXPECT_EQ(pal::MachineInfo(root.path()).model(), c.expected) << c.productName.value_or("<missing>");
  }
}

}  // namespace
