// Colours from integer components and from hexadecimal texts.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <ostream>
#include <string>

#include "KVPView/Category/ColorAdditionals.h"

namespace {

constexpr const char* kInvalidMessage =
    " is invalid.  It should be a hex value of the form #RBG, #ARGB, #RRGGBB, or #AARRGGBB";

struct HexCase {
  std::string text;
  double red, green, blue, alpha;  // in 255ths
};

// Without these the case is printed, and the tests named, by its raw bytes, heap address and unset padding
// included, so the names changed from one listing to the next.
void PrintTo(const HexCase& c, std::ostream* os) {
  *os << '"' << c.text << '"';
}

// Names from the position and the letters and digits of the text.
std::string hexCaseName(const ::testing::TestParamInfo<HexCase>& info) {
  std::string name = "Case" + std::to_string(info.index) + "_";
  for (char c : info.param.text) {
    if (std::isalnum(static_cast<unsigned char>(c))) {
      name.push_back(c);
    }
  }
  return name;
}

class ColourHexTable : public ::testing::TestWithParam<HexCase> {};

TEST_P(ColourHexTable, ReadsComponentsInSRGB) {
  const HexCase& c = GetParam();
  const std::optional<pal::Color> colour = Additionals::colorWithHexString(c.text);
  ASSERT_TRUE(colour.has_value()) << c.text;
  EXPECT_EQ(colour->space, pal::ColorSpace::SRGB);
  EXPECT_DOUBLE_EQ(colour->red, c.red / 255.0) << c.text;
  EXPECT_DOUBLE_EQ(colour->green, c.green / 255.0) << c.text;
  EXPECT_DOUBLE_EQ(colour->blue, c.blue / 255.0) << c.text;
  EXPECT_DOUBLE_EQ(colour->alpha, c.alpha / 255.0) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Lengths,
    ColourHexTable,
    ::testing::Values(
        // RRGGBB, with and without the sign, upper and lower case.
        HexCase{"#0DC2FF", 13, 194, 255, 255},
        HexCase{"0dc2ff", 13, 194, 255, 255},
        HexCase{"#5B4DFF", 91, 77, 255, 255},
        // RGB: each digit doubled.
        HexCase{"F00", 255, 0, 0, 255},
        HexCase{"#abc", 0xAA, 0xBB, 0xCC, 255},
        // ARGB: alpha first.
        HexCase{"#8F00", 0xFF, 0, 0, 0x88},
        // AARRGGBB.
        HexCase{"#80FF0000", 255, 0, 0, 128},
        HexCase{"00000000", 0, 0, 0, 0},
        // Every "#" is removed, not only the leading one.
        HexCase{"#0#D#C#2#F#F", 13, 194, 255, 255},
        HexCase{"##F#00#", 255, 0, 0, 255},
        // Reading stops at the first character that is not a hex digit; no digit at all reads 0.
        HexCase{"GG8040", 0, 0x80, 0x40, 255},
        HexCase{"1G8040", 1, 0x80, 0x40, 255},
        HexCase{"ZZZ", 0, 0, 0, 255},
        // Leading white space inside a piece is skipped.
        HexCase{" F8040", 0x0F, 0x80, 0x40, 255}),
    hexCaseName);

class ColourInvalidLengths : public ::testing::TestWithParam<std::string> {};

TEST_P(ColourInvalidLengths, GiveNothingAndLogTheTextAsPassed) {
  const std::string text = GetParam();
  ::testing::internal::CaptureStderr();
  const std::optional<pal::Color> colour = Additionals::colorWithHexString(text);
  const std::string logged = ::testing::internal::GetCapturedStderr();
  EXPECT_FALSE(colour.has_value());
  EXPECT_NE(logged.find("Color value " + text + kInvalidMessage), std::string::npos) << logged;
}

INSTANTIATE_TEST_SUITE_P(Lengths,
                         ColourInvalidLengths,
                         ::testing::Values("", "#", "F", "#FF", "#12345", "1234567", "#123456789", "####"));

TEST(ColourHex, ComponentsAreSetToZeroBeforeAFailedRead) {
  double red = 0.5;
  double green = 0.5;
  double blue = 0.5;
  double alpha = 0.5;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(Additionals::getColorComponentFromHexString("#12345", red, green, blue, alpha));
  ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(red, 0);
  EXPECT_EQ(green, 0);
  EXPECT_EQ(blue, 0);
  EXPECT_EQ(alpha, 0);
}

TEST(ColourHex, ValidTextsLogNothing) {
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(Additionals::colorWithHexString("#2A2C30").has_value());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

TEST(ColourHex, ComponentPieces) {
  EXPECT_DOUBLE_EQ(Additionals::colorComponentFrom("ABCDEF", 2, 2), 0xCD / 255.0);
  // A piece of one character is read twice.
  EXPECT_DOUBLE_EQ(Additionals::colorComponentFrom("ABC", 1, 1), 0xBB / 255.0);
  // Pieces of other lengths are doubled too: "ABC" reads as "ABCABC".
  EXPECT_DOUBLE_EQ(Additionals::colorComponentFrom("ABC", 0, 3), 0xABCABC / 255.0);
  // A piece past the end of the text reads as 0 instead of failing.
  EXPECT_DOUBLE_EQ(Additionals::colorComponentFrom("AB", 5, 2), 0);
  // A number too large for 32 bits reads as the largest one.
  EXPECT_DOUBLE_EQ(Additionals::colorComponentFrom("FFFFFFFFF", 0, 9), 0xFFFFFFFF / 255.0);
}

TEST(ColourSharp, DividesEachComponentBy255InDeviceRGB) {
  const pal::Color orange = Additionals::colorWithSharpRed(255, 141, 11);
  EXPECT_EQ(orange.space, pal::ColorSpace::DeviceRGB);
  EXPECT_DOUBLE_EQ(orange.red, 1.0);
  EXPECT_DOUBLE_EQ(orange.green, 141 / 255.0);
  EXPECT_DOUBLE_EQ(orange.blue, 11 / 255.0);
  EXPECT_DOUBLE_EQ(orange.alpha, 1.0);
}

}  // namespace
