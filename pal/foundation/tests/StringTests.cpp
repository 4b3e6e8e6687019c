/*
 * Pins down the string helpers through tables of inputs and expected results: UTF-8 and UTF-32
 * conversion, reading numbers from text, ASCII case, splitting and replacing, and path handling.
 * Many rows are edge cases such as empty text, doubled separators, ill-formed bytes and overflow,
 * where the helpers answer with a defined value. The tilde and home tests depend on the HOME
 * variable and the password database of the machine, and one of them changes HOME for a while and
 * then restores it.
 */
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <limits>

#include "pal/foundation/StringUtils.h"

namespace pal {
namespace {

// ---- UTF-8 and UTF-32 ----

TEST(StringUtf32, RoundTripsEveryPlaneWithOneUnitPerCharacter) {
  const std::string text = "a\u00e9\u4e2d\U0001F600z";  // 1, 2, 3 and 4 UTF-8 bytes
  const std::u32string wide = utf32FromUtf8(text);
  // The 11 bytes become 5 units; the emoji is one unit here, not a surrogate pair as in UTF-16.
  EXPECT_EQ(wide, (std::u32string{U'a', 0xE9, 0x4E2D, 0x1F600, U'z'}));
  EXPECT_EQ(utf8FromUtf32(wide), text);
  EXPECT_EQ(utf8FromWideText(wide.c_str()), text);
}

TEST(StringUtf32, WideTextStopsAtTheFirstZeroAndNullIsEmpty) {
  // The x behind the first zero must not appear in the result, which shows that the length comes
  // from the terminator.
  const char32_t units[] = {U'o', U'k', 0, U'x', 0};
  EXPECT_EQ(utf8FromWideText(units), "ok");
  EXPECT_EQ(utf8FromWideText(nullptr), "");
}

TEST(StringUtf32, IllFormedUtf8BecomesReplacementCharacters) {
  constexpr char32_t R = 0xFFFD;
  // The number of replacements follows how far a sequence was still well formed. In E0 80 AF the
  // second byte cannot follow E0, so each byte is replaced alone, giving three. F0 9F 98 is a
  // correct beginning that merely ends too early, so it gives one.
  const struct {
    std::string bytes;
    std::u32string expected;
  } cases[] = {
      {"a\x80z", {U'a', R, U'z'}},                // stray continuation byte
      {"\xC0\xAF", {R, R}},                       // overlong "/"
      {"\xE0\x80\xAF", {R, R, R}},                // overlong three-byte form
      {"\xED\xA0\x80", {R, R, R}},                // UTF-16 surrogate D800
      {"\xF4\x90\x80\x80", {R, R, R, R}},         // above U+10FFFF
      {"\xF0\x9F\x98", {R}},                      // truncated four-byte sequence at the end
      {"\xE4\xB8x", {R, U'x'}},                   // truncated sequence before ASCII
      {"\xFF\xFE", {R, R}},                       // bytes that never occur in UTF-8
      {std::string("a\0b", 3), {U'a', 0, U'b'}},  // NUL is a character like any other
  };
  for (const auto& c : cases) {
    EXPECT_EQ(utf32FromUtf8(c.bytes), c.expected) << "input bytes of size " << c.bytes.size();
    // Ties the two functions together: input that needed a replacement must not count as valid.
    // The row with the NUL needs none and so puts no demand on isValidUtf8.
    EXPECT_FALSE(c.expected.find(R) != std::u32string::npos && isValidUtf8(c.bytes));
  }
  EXPECT_TRUE(isValidUtf8("\u4e2d\U0001F600"));
}

TEST(StringUtf32, InvalidCodePointsAreReplacedWhenEncoding) {
  // 0xD800 is a surrogate and 0x110000 is one past the last code point. Neither can be encoded, so
  // each turns into U+FFFD and the letter between them is kept.
  EXPECT_EQ(utf8FromUtf32(std::u32string{0xD800, U'a', 0x110000}),
            "\uFFFD"
            "a"
            "\uFFFD");
}

// ---- Numbers ----

TEST(StringNumbers, IntValueReadsTheLeadingNumber) {
  // Leading white space is skipped, one sign is accepted, and digits are read up to the first
  // other character. Without a digit the result is 0, as for "+-3", where the second sign stops
  // the reading. Values out of range stick to the nearest limit: "2147483648" gives 2147483647.
  const struct {
    const char* text;
    std::int32_t expected;
  } cases[] = {
      {"42", 42},
      {"  \t\n-17abc", -17},
      {"+8", 8},
      {"", 0},
      {"abc", 0},
      {"-", 0},
      {"+-3", 0},
      {"12.9", 12},
      {"0012", 12},
      {" 3 4", 3},
      {"1002.5", 1002},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", 2147483647},
      {"99999999999999999999", 2147483647},
      {"-99999999999999999999", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(intValue(c.text), c.expected) << '"' << c.text << '"';
  }
}

TEST(StringNumbers, IntegerValueIsSixtyFourBitAndSaturates) {
  EXPECT_EQ(integerValue("1700000000123"), 1700000000123LL);
  EXPECT_EQ(integerValue("9223372036854775807"), std::numeric_limits<std::int64_t>::max());
  // One past the maximum, the smallest input that has to be clamped; the line with ...809 is its
  // negative counterpart.
  EXPECT_EQ(integerValue("9223372036854775808"), std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(integerValue("-9223372036854775808"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(integerValue("-9223372036854775809"), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(integerValue(" -12x"), -12);
}

TEST(StringNumbers, DoubleValueReadsTheLeadingNumber) {
  EXPECT_DOUBLE_EQ(doubleValue("  -2.5e3xyz"), -2500.0);
  EXPECT_DOUBLE_EQ(doubleValue("+.25"), 0.25);
  EXPECT_DOUBLE_EQ(doubleValue("7"), 7.0);
  EXPECT_EQ(doubleValue("abc"), 0.0);
  EXPECT_EQ(doubleValue(""), 0.0);
  EXPECT_EQ(doubleValue("--1"), 0.0);
  // Overflow gives infinity with the sign of the text, while a number too small to represent
  // becomes 0.
  EXPECT_EQ(doubleValue("1e999"), std::numeric_limits<double>::infinity());
  EXPECT_EQ(doubleValue("-1e999"), -std::numeric_limits<double>::infinity());
  EXPECT_EQ(doubleValue("1e-999"), 0.0);
}

TEST(StringNumbers, BoolValueLooksAtTheFirstSignificantCharacter) {
  // White space, a sign and leading zeros are passed over before the deciding character is looked
  // at: "+0009" is decided by the 9, whereas "-0" and "000" have nothing left and are false.
  for (const char* yes : {"YES", "yes", "true", "T", "1", " 7", "+0009", "-1"}) {
    EXPECT_TRUE(boolValue(yes)) << yes;
  }
  for (const char* no : {"NO", "false", "0", "", "000", "abc", " ", "-0"}) {
    EXPECT_FALSE(boolValue(no)) << no;
  }
}

// ---- Case, trimming, splitting ----

TEST(StringText, CaseChangesTouchAsciiOnly) {
  // The accented letter keeps its bytes, because changing bytes outside ASCII one at a time could
  // break a UTF-8 sequence.
  EXPECT_EQ(toLower("MiXeD \u00c9"), "mixed \u00c9");
  EXPECT_EQ(toUpper("mixed \u00e9"), "MIXED \u00e9");
  EXPECT_TRUE(equalsIgnoringCase("File", "fILE"));
  EXPECT_FALSE(equalsIgnoringCase("File", "Files"));
  EXPECT_EQ(hexDigitValue('0'), 0);
  EXPECT_EQ(hexDigitValue('a'), 10);
  EXPECT_EQ(hexDigitValue('F'), 15);
  // The letter g and the slash lie just outside the accepted ranges; the slash comes right before
  // 0 in ASCII.
  EXPECT_EQ(hexDigitValue('g'), -1);
  EXPECT_EQ(hexDigitValue('/'), -1);
}

TEST(StringText, TrimSplitJoin) {
  EXPECT_EQ(trim(" \t a b \r\n"), "a b");
  EXPECT_EQ(trim(" \n "), "");
  // Empty parts are kept, so n separators yield n + 1 parts, and empty text yields one empty part
  // rather than none. An empty separator leaves the text whole.
  EXPECT_EQ(split("a,,b", ","), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(split("", ","), (std::vector<std::string>{""}));
  EXPECT_EQ(split(",a,", ","), (std::vector<std::string>{"", "a", ""}));
  EXPECT_EQ(split("k:v|t:x", "|"), (std::vector<std::string>{"k:v", "t:x"}));
  EXPECT_EQ(split("a<>b", "<>"), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(split("abc", ""), (std::vector<std::string>{"abc"}));
  EXPECT_EQ(join({"a", "", "b"}, "&"), "a&&b");
  EXPECT_EQ(join({}, "&"), "");
}

TEST(StringText, PrefixSuffixAndReplace) {
  EXPECT_TRUE(hasPrefix("kivolive://sso", "kivolive:"));
  EXPECT_FALSE(hasPrefix("kivo", "kivolive"));
  // An empty prefix or suffix counts as not found, unlike with std::string::starts_with, so
  // callers cannot swap one for the other.
  EXPECT_FALSE(hasPrefix("anything", ""));
  EXPECT_TRUE(hasSuffix("movie.MKV", ".MKV"));
  EXPECT_FALSE(hasSuffix("anything", ""));
  EXPECT_EQ(replaceAll("a/b/c", "/", "_"), "a_b_c");
  // Matches are taken from the left and do not overlap: the first two letters become b and the
  // third stays. Replaced text is not searched again, which keeps "x" to "xx" from running
  // forever.
  EXPECT_EQ(replaceAll("aaa", "aa", "b"), "ba");
  EXPECT_EQ(replaceAll("a,b", ",", "."), "a.b");
  EXPECT_EQ(replaceAll("abc", "", "x"), "abc");
  EXPECT_EQ(replaceAll("xx", "x", "xx"), "xxxx");
}

TEST(StringText, FormatHasPrintfSemantics) {
  EXPECT_EQ(format("%ld.%ld", 3L, 1002L), "3.1002");
  EXPECT_EQ(format("%02x:%02x", 0xA, 0xFF), "0a:ff");
  EXPECT_EQ(format("%s", ""), "");
  // Longer than a typical fixed buffer, so the result has to be sized by the formatted length and
  // not cut off.
  const std::string longText(5000, 'x');
  EXPECT_EQ(format("[%s]", longText.c_str()), "[" + longText + "]");
}

// ---- Paths ----

TEST(StringPaths, ComponentsAndExtensions) {
  // Trailing slashes are ignored before a path is taken apart, so "/a/b/" behaves like "/a/b". The
  // extension starts after the last dot of the last component. A dot at its very start or end
  // gives none, so ".hidden" and "a." stay whole. Doubled slashes collapse in the shortened
  // results: "//a//b.c//" has the parent "/a".
  const struct {
    const char* path;
    const char* last;
    const char* extension;
    const char* withoutLast;
    const char* withoutExtension;
  } cases[] = {
      {"/tmp/scratch.tiff", "scratch.tiff", "tiff", "/tmp", "/tmp/scratch"},
      {"/tmp/scratch", "scratch", "", "/tmp", "/tmp/scratch"},
      {"/tmp/", "tmp", "", "/", "/tmp"},
      {"/tmp", "tmp", "", "/", "/tmp"},
      {"/", "/", "", "/", "/"},
      {"", "", "", "", ""},
      {"a/", "a", "", "", "a"},
      {"/a/b/", "b", "", "/a", "/a/b"},
      {"scratch///", "scratch", "", "", "scratch"},
      {"//a//b.c//", "b.c", "c", "/a", "/a/b"},
      {".hidden", ".hidden", "", "", ".hidden"},
      {"/x/.hidden.txt", ".hidden.txt", "txt", "/x", "/x/.hidden"},
      {"a.tar.gz", "a.tar.gz", "gz", "", "a.tar"},
      {"a.", "a.", "", "", "a."},
      {"scratch..tiff", "scratch..tiff", "tiff", "", "scratch."},
      {"/dir.d/file", "file", "", "/dir.d", "/dir.d/file"},
      {"scratch.bundle/", "scratch.bundle", "bundle", "", "scratch"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lastPathComponent(c.path), c.last) << '"' << c.path << '"';
    EXPECT_EQ(pathExtension(c.path), c.extension) << '"' << c.path << '"';
    EXPECT_EQ(stringByDeletingLastPathComponent(c.path), c.withoutLast) << '"' << c.path << '"';
    EXPECT_EQ(stringByDeletingPathExtension(c.path), c.withoutExtension) << '"' << c.path << '"';
  }
}

TEST(StringPaths, Appending) {
  // Exactly one slash joins the two parts, whichever side already brings one, and a trailing slash
  // is removed. An empty side adds no slash.
  const struct {
    const char* path;
    const char* component;
    const char* expected;
  } components[] = {
      {"/tmp", "scratch.tiff", "/tmp/scratch.tiff"},
      {"/tmp/", "scratch.tiff", "/tmp/scratch.tiff"},
      {"/", "scratch.tiff", "/scratch.tiff"},
      {"", "scratch.tiff", "scratch.tiff"},
      {"/tmp", "", "/tmp"},
      {"/tmp", "/x/", "/tmp/x"},
      {"a", "b/c", "a/b/c"},
      {"", "", ""},
  };
  for (const auto& c : components) {
    EXPECT_EQ(stringByAppendingPathComponent(c.path, c.component), c.expected)
        << '"' << c.path << "\" + \"" << c.component << '"';
  }
  EXPECT_EQ(stringByAppendingPathExtension("/tmp/scratch.old", "tiff"), "/tmp/scratch.old.tiff");
  // The trailing slash goes first, so the extension lands on the folder name.
  EXPECT_EQ(stringByAppendingPathExtension("/tmp/", "tiff"), "/tmp.tiff");
  EXPECT_EQ(stringByAppendingPathExtension("scratch", "tiff"), "scratch.tiff");
  EXPECT_EQ(stringByAppendingPathExtension("scratch", ""), "scratch");
  // There is no name to extend in "/" or in empty text, and an extension must not contain a slash;
  // these answer nullopt instead of a misleading path.
  EXPECT_EQ(stringByAppendingPathExtension("/", "tiff"), std::nullopt);
  EXPECT_EQ(stringByAppendingPathExtension("", "tiff"), std::nullopt);
  EXPECT_EQ(stringByAppendingPathExtension("a", "/tiff"), std::nullopt);
}

TEST(StringPaths, PathComponentsShowRootAndTrailingSlash) {
  using V = std::vector<std::string>;
  EXPECT_EQ(pathComponents("tmp/scratch"), (V{"tmp", "scratch"}));
  EXPECT_EQ(pathComponents("/tmp/scratch"), (V{"/", "tmp", "scratch"}));
  // A trailing slash shows up as a last component "/", so joining the parts needs care. A path
  // made of slashes alone gives a single "/".
  EXPECT_EQ(pathComponents("/tmp/"), (V{"/", "tmp", "/"}));
  EXPECT_EQ(pathComponents("a//b"), (V{"a", "b"}));
  EXPECT_EQ(pathComponents("a/"), (V{"a", "/"}));
  EXPECT_EQ(pathComponents("/"), (V{"/"}));
  EXPECT_EQ(pathComponents("//"), (V{"/"}));
  EXPECT_EQ(pathComponents(""), V{});
}

TEST(StringPaths, TildeExpansionUsesHomeAndThePasswordDatabase) {
  // HOME has to be set for this test, since a std::string cannot be built from a null pointer.
  const std::string home = std::getenv("HOME");
  EXPECT_EQ(stringByExpandingTildeInPath("~"), home);
  EXPECT_EQ(stringByExpandingTildeInPath("~/"), home);
  EXPECT_EQ(stringByExpandingTildeInPath("~/Movies/a.mp4"), home + "/Movies/a.mp4");
  EXPECT_EQ(stringByExpandingTildeInPath("/abs/~/x"), "/abs/~/x");
  // Only a tilde at the very start is expanded; elsewhere it is an ordinary character.
  EXPECT_EQ(stringByExpandingTildeInPath("a~"), "a~");
  EXPECT_EQ(stringByExpandingTildeInPath(""), "");

  // root exists in every password database; its home comes from there, not from HOME.
  const passwd* root = getpwnam("root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(stringByExpandingTildeInPath("~root"), root->pw_dir);
  EXPECT_EQ(stringByExpandingTildeInPath("~root/x"), stringByAppendingPathComponent(root->pw_dir, "x"));
  // An unknown user leaves the path as it was, with no error reported.
  EXPECT_EQ(stringByExpandingTildeInPath("~no-such-user-xq/x"), "~no-such-user-xq/x");
}

TEST(StringPaths, Standardizing) {
  const std::string home = std::getenv("HOME");
  // In absolute paths ".." removes the component before it, and at the root it has no effect:
  // "/a/b/../../.." ends as "/". The tilde is expanded first, which makes "~/x/../y" absolute so
  // that its ".." can be resolved.
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"/a/./b//c/", "/a/b/c"},
      {"/a/b/../c", "/a/c"},
      {"/../a", "/a"},
      {"/a/b/../../..", "/"},
      {"a/./b/../c", "a/b/../c"},  // relative paths keep ".."
      {"~/x/../y", home + "/y"},
      {"/", "/"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stringByStandardizingPath(c.path), c.expected) << '"' << c.path << '"';
  }
}

TEST(StringPaths, HomeDirectoryFallsBackToThePasswordDatabase) {
  // A copy is needed, because the pointer from getenv may not be used after unsetenv.
  const std::string saved = std::getenv("HOME");
  unsetenv("HOME");
  const passwd* me = getpwuid(getuid());
  ASSERT_NE(me, nullptr);
  EXPECT_EQ(homeDirectory(), me->pw_dir);
  // Puts HOME back for the tests that run later in this process, and shows that the variable is
  // read again on each call.
  setenv("HOME", saved.c_str(), 1);
  EXPECT_EQ(homeDirectory(), saved);
}

}  // namespace
}  // namespace pal
