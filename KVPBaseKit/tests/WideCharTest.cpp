/*
 * Checks the conversion between UTF-8 text and zero-terminated wide text with one 32-bit unit per
 * character. Malformed UTF-8 is refused as a whole, whereas a wide unit that is no valid character
 * is replaced and the rest is kept.
 */
#include "KVPBaseKit/Category/WideChar.h"

#include <gtest/gtest.h>

namespace {

TEST(WideCharTest, TextToWideText) {
  struct Case {
    const char* name;
    std::string text;
    std::u32string expected;
  };
  const Case cases[] = {
      {"Empty", "", U""},
      {"Ascii", "movie.mkv", U"movie.mkv"},
      {"TwoByte", "caf\xC3\xA9", U"caf\u00E9"},
      {"ThreeByte", "\xE6\x92\xAD\xE6\x94\xBE", U"\u64AD\u653E"},
      {"OutsideBasicPlane",
       "a\xF0\x9F\x8E\xAC"
       "b",
       U"a\U0001F3ACb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto wide = WideChar::wcharString(c.text);
    // An assertion, not an expectation: the lines below dereference the optional, so the test must
    // stop here when it is empty.
    ASSERT_TRUE(wide);
    EXPECT_EQ(*wide, c.expected);
    // Zero-terminated right after the last unit.
    EXPECT_EQ(wide->c_str()[c.expected.size()], U'\0');
  }
}

// The four UTF-8 bytes make a single unit, where UTF-16 would need a surrogate pair. The zero must
// therefore follow at index 1.
TEST(WideCharTest, CharacterOutsideBasicPlaneIsOneUnitThenZero) {
  const auto wide = WideChar::wcharString("\xF0\x9F\x8E\xAC");
  ASSERT_TRUE(wide);
  ASSERT_EQ(wide->size(), 1u);
  EXPECT_EQ(wide->c_str()[0], U'\U0001F3AC');
  EXPECT_EQ(wide->c_str()[1], U'\0');
}

TEST(WideCharTest, TextThatCannotBeConvertedGivesNothing) {
  struct Case {
    const char* name;
    std::string text;
  };
  // Each entry breaks a different UTF-8 rule: a continuation byte without a lead, a three-byte
  // sequence cut after two, "/" spelled in two bytes, and the surrogate U+D800.
  const Case cases[] = {
      {"StrayContinuation", "a\x80z"},
      {"Truncated", "\xE6\x92"},
      {"Overlong", "\xC0\xAF"},
      {"Surrogate", "\xED\xA0\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideChar::wcharString(c.text), std::nullopt) << c.name;
  }
}

// The directions differ on null: a null wide pointer gives an empty string, a null text pointer
// gives no value.
TEST(WideCharTest, NullInputInBothDirections) {
  EXPECT_EQ(WideChar::stringWithWcharString(nullptr), "");
  EXPECT_EQ(WideChar::wcharString(static_cast<const char*>(nullptr)), std::nullopt);
}

TEST(WideCharTest, WideTextToText) {
  struct Case {
    const char* name;
    std::u32string wide;  // may hold a zero unit in the middle
    std::string expected;
  };
  // The length 5 is spelled out because building from the literal alone would stop at its inner
  // zero. 0x110000 is one past the last code point, U+10FFFF, and turns into U+FFFD, the bytes EF
  // BF BD.
  const Case cases[] = {
      {"Empty", U"", ""},
      {"Ascii", U"movie.mkv", "movie.mkv"},
      {"OutsideBasicPlane", U"\U0001F3AC!", "\xF0\x9F\x8E\xAC!"},
      {"StopsAtFirstZero", std::u32string(U"ab\0cd", 5), "ab"},
      {"NotAScalarValueIsReplaced", std::u32string{0x110000, U'x'}, "\xEF\xBF\xBDx"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(WideChar::stringWithWcharString(c.wide.c_str()), c.expected) << c.name;
  }
}

TEST(WideCharTest, RoundTrip) {
  // Mixes characters of one, three and four bytes in one text.
  const std::string text = "Subtitle \xE5\xAD\x97\xE5\xB9\x95 \xF0\x9F\x8E\xAC";
  EXPECT_EQ(WideChar::stringWithWcharString(WideChar::wcharString(text)->c_str()), text);
}

}  // namespace
