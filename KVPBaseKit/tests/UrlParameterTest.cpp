/*
 * Checks the conversion between dictionaries and URL query texts: writing with escapes, reading,
 * and one trip through both. Writing and reading are tabled separately because they are not exact
 * opposites: numbers and booleans are written as text, and reading yields strings.
 */
#include "KVPBaseKit/Category/UrlParameter.h"

#include <gtest/gtest.h>

namespace {

// The expected texts also fix the order and the value forms: entries come out sorted by key, so b
// then a gives "a=1&b=2", and true and false become 1 and 0. A space becomes %20 and a plus sign
// %2B.
TEST(UrlParameterTest, QueryTextEscapesWhatWouldChangeItsStructure) {
  struct Case {
    const char* name;
    pal::Dictionary dictionary;
    std::string expected;
  };
  const Case cases[] = {
      {"Empty", {}, ""},
      {"OneEntry", {{"a", 1}}, "a=1"},
      {"KeyOrder", {{"b", "2"}, {"a", "1"}}, "a=1&b=2"},
      {"Ampersand", {{"q", "rock&roll"}}, "q=rock%26roll"},
      {"EqualsAndHash", {{"k=y", "a=b#c"}}, "k%3Dy=a%3Db%23c"},
      {"PlusAndSpace", {{"q", "1 + 1"}}, "q=1%20%2B%201"},
      {"PercentItself", {{"p", "100%"}}, "p=100%25"},
      {"NonAscii", {{"title", "caf\xC3\xA9"}}, "title=caf%C3%A9"},
      {"SlashAndQuestionStay", {{"path", "/a/b?"}}, "path=/a/b?"},
      {"Unreserved", {{"x", "A-z_0.9~"}}, "x=A-z_0.9~"},
      {"NumbersAndBooleans", {{"d", 1.5}, {"i", -42}, {"t", true}, {"f", false}}, "d=1.5&f=0&i=-42&t=1"},
      {"EmptyValue", {{"e", ""}}, "e="},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlParameter::stringValueForUrlQuery(c.dictionary), c.expected) << c.name;
  }
}

// An empty text gives no dictionary at all, while a text without any "=" gives an empty one. A
// part is divided at its first "=", so "z=a=b" yields the value "a=b".
TEST(UrlParameterTest, ParsesQueryTexts) {
  struct Case {
    const char* name;
    std::string text;
    std::optional<pal::Dictionary> expected;
  };
  const Case cases[] = {
      {"Empty", "", std::nullopt},
      {"LaterKeyWinsAndPartsWithoutEqualsAreSkipped", "x=1&y&x=2&z=a=b",
       pal::Dictionary{{"x", "2"}, {"z", "a=b"}}},
      {"NoEntries", "justtext", pal::Dictionary{}},
      {"EmptyKeyAndValue", "=&k=", pal::Dictionary{{"", ""}, {"k", ""}}},
      {"Escapes", "q=rock%26roll&t=caf%C3%A9", pal::Dictionary{{"q", "rock&roll"}, {"t", "caf\xC3\xA9"}}},
      {"InvalidEscapeKeptAsWritten", "p=100%&r=%zz", pal::Dictionary{{"p", "100%"}, {"r", "%zz"}}},
      {"PlusStaysPlus", "q=a+b", pal::Dictionary{{"q", "a+b"}}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(UrlParameter::dictionaryFromUrlQueryString(c.text), c.expected) << c.name;
  }
}

// All values are strings, since a number would come back as text and not compare equal. The first
// entry holds "&" in its key and "=" in its value, which unescaped would be read as different
// entries.
TEST(UrlParameterTest, EscapedQueryReadsBackAsTheSameStrings) {
  const pal::Dictionary original{{"a&b", "c=d"}, {"text", "50% off & more #1"}, {"u", "\xE2\x9C\x93"}};
  EXPECT_EQ(UrlParameter::dictionaryFromUrlQueryString(UrlParameter::stringValueForUrlQuery(original)),
            original);
}

}  // namespace
