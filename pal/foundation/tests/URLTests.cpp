/*
 * Tests percent escaping, query strings and the URL type built on them. Escaping is checked per
 * character set, since these sets decide which reserved characters survive in a path, host or
 * query. The URL tests parse text into its parts, build file URLs from paths and append
 * components, and they rely on the stored text staying as given while the parts are returned
 * unescaped. Some tests need real files in a temporary folder, because a path without a slash is
 * recognised as a folder only by looking at the disk.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "pal/foundation/URL.h"
#include "tests/support/TempDir.h"

namespace pal {
namespace {

// The open URL of the engine escapes every legal URL character except the unreserved ones.
URLCharacterSet openURLAllowed() {
  // Subtracts the reserved characters from the legal ones; a later test confirms that exactly the
  // unreserved set remains.
  return urlLegalCharacters() & ~characterSet("!*'();:@&=+$,/?%#[]");
}

TEST(PercentEscape, EachAllowedSet) {
  // Contains the punctuation on which the sets differ, plus one character outside ASCII that
  // becomes the two escapes %C3%A9 in each of them.
  const std::string text = "/Movies/a b&c=d?e#f;g+h%i[j]~k@l:m,n$o!p'q(r)*s\"t<u>v\u00e9";
  // The rows differ in what has a meaning at that place. A path escapes ? because it would start
  // the query, while a query keeps it. A host keeps the brackets of IPv6 addresses but escapes /
  // and @. A query component also escapes &, = and +, which would otherwise split or change a
  // value.
  const struct {
    const char* name;
    URLCharacterSet allowed;
    const char* expected;
  } cases[] = {
      {"unreserved", unreservedCharacters(),
       "%2FMovies%2Fa%20b%26c%3Dd%3Fe%23f%3Bg%2Bh%25i%5Bj%5D~k%40l%3Am%2Cn%24o%21p%27q%28r%29%2As%22t%3Cu%"
       "3Ev%C3%A9"},
      {"alphanumerics", alphanumericCharacters(),
       "%2FMovies%2Fa%20b%26c%3Dd%3Fe%23f%3Bg%2Bh%25i%5Bj%5D%7Ek%40l%3Am%2Cn%24o%21p%27q%28r%29%2As%22t%3Cu%"
       "3Ev%C3%A9"},
      {"path", urlPathAllowedCharacters(),
       "/Movies/a%20b&c=d%3Fe%23f%3Bg+h%25i%5Bj%5D~k@l:m,n$o!p'q(r)*s%22t%3Cu%3Ev%C3%A9"},
      {"query", urlQueryAllowedCharacters(),
       "/Movies/a%20b&c=d?e%23f;g+h%25i%5Bj%5D~k@l:m,n$o!p'q(r)*s%22t%3Cu%3Ev%C3%A9"},
      {"host", urlHostAllowedCharacters(),
       "%2FMovies%2Fa%20b&c=d%3Fe%23f;g+h%25i[j]~k%40l:m,n$o!p'q(r)*s%22t%3Cu%3Ev%C3%A9"},
      {"query component", urlQueryComponentAllowedCharacters(),
       "/Movies/"
       "a%20b%26c%3Dd?e%23f%3Bg%2Bh%25i%5Bj%5D~k%40l%3Am%2Cn%24o%21p%27q%28r%29%2As%22t%3Cu%3Ev%C3%A9"},
      {"open URL", openURLAllowed(),
       "%2FMovies%2Fa%20b%26c%3Dd%3Fe%23f%3Bg%2Bh%25i%5Bj%5D~k%40l%3Am%2Cn%24o%21p%27q%28r%29%2As%22t%3Cu%"
       "3Ev%C3%A9"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(percentEscape(text, c.allowed), c.expected) << c.name;
    // Unescaping needs no knowledge of the set that was used, so each row must lead back to the
    // same text.
    EXPECT_EQ(percentUnescape(c.expected), text) << c.name;
  }
}

TEST(PercentEscape, OpenURLPathOfTheEngine) {
  EXPECT_EQ(percentEscape("/Movies/a b.mp4", openURLAllowed()), "%2FMovies%2Fa%20b.mp4");
  EXPECT_EQ(openURLAllowed(), unreservedCharacters());
}

TEST(PercentEscape, EverythingExceptKeepsOtherVisibleAsciiOnly) {
  const URLCharacterSet allowed = everythingExcept("/ ");
  // The percent sign is in this set and stays bare, so the result cannot be unescaped in general:
  // "%%09" begins with a broken escape. The tab and the bytes outside ASCII are escaped although
  // they were not listed.
  EXPECT_EQ(percentEscape("a/b c%\t\u00e9", allowed), "a%2Fb%20c%%09%C3%A9");
  EXPECT_FALSE(allowed.test(' '));
  EXPECT_TRUE(allowed.test('%'));
}

TEST(PercentEscape, UnescapeRejectsBrokenEscapes) {
  EXPECT_EQ(percentUnescape("a%2fb%2F"), "a/b/");
  // A plus sign stays a plus; the form encoding that reads it as a space is not applied.
  EXPECT_EQ(percentUnescape("a+b"), "a+b");
  EXPECT_EQ(percentUnescape(""), "");
  EXPECT_EQ(percentUnescape("%00"), std::string(1, '\0'));
  // One broken escape makes the whole text fail, as in "100%", so callers have to handle nullopt
  // rather than a partial result.
  for (const char* bad : {"%", "%2", "a%zz", "%2g", "100%"}) {
    EXPECT_EQ(percentUnescape(bad), std::nullopt) << bad;
  }
}

TEST(QueryString, BuildsAndParsesPairsInOrder) {
  const QueryItems items = {{"k", "v"}, {"name", "a&b=c d"}, {"empty", ""}, {"u", "\u00e9/?"}};
  const std::string escaped = queryString(items);
  // The & and = inside a value are escaped so that they cannot be taken for separators, while /
  // and ? may stand as they are. An empty value still writes its equals sign, which is what lets
  // it be read back.
  EXPECT_EQ(escaped, "k=v&name=a%26b%3Dc%20d&empty=&u=%C3%A9/?");
  EXPECT_EQ(queryItems(escaped), items);

  // Raw copies values unchanged, so it suits only values without separators: read back, this text
  // would give b the value x and drop y.
  EXPECT_EQ(queryString({{"a", "1"}, {"b", "x&y"}}, QueryEncoding::Raw), "a=1&b=x&y");
  EXPECT_EQ(queryString({}), "");
}

TEST(QueryString, ParsingSplitsAtTheFirstEqualsAndSkipsBareParts) {
  const QueryItems expected = {{"a", "1=2"}, {"c", ""}, {"a", "3"}};
  // The value of the first item is "1=2", as only the first equals sign separates. The bare word
  // and the empty part between && are dropped, whereas "c=" is kept with an empty value. Repeated
  // names stay separate and in order.
  EXPECT_EQ(queryItems("a=1=2&bare&c=&&a=3", QueryEncoding::Raw), expected);
  EXPECT_EQ(queryItems("", QueryEncoding::Raw), QueryItems{});
  EXPECT_EQ(queryItems("x=%41%zz"), (QueryItems{{"x", "%41%zz"}}));  // a broken escape is kept as it is
  EXPECT_EQ(queryItems("x=%41"), (QueryItems{{"x", "A"}}));
  EXPECT_EQ(queryItems("x=%41", QueryEncoding::Raw), (QueryItems{{"x", "%41"}}));
}

TEST(URLParsing, PartsOfValidURLs) {
  const struct {
    const char* text;
    const char* scheme;
    std::optional<std::string> host;
    std::optional<int> port;
    const char* path;
    std::optional<std::string> query;
    std::optional<std::string> fragment;
  } cases[] = {
      {"http://example.com:8080/a/b%20c.mp4?x=1&y=2#frag", "http", "example.com", 8080, "/a/b c.mp4",
       "x=1&y=2", "frag"},
      {"https://user:pw@host/dir/", "https", "host", std::nullopt, "/dir", std::nullopt, std::nullopt},
      {"http://[::1]:9000/", "http", "::1", 9000, "/", std::nullopt, std::nullopt},
      {"http://host", "http", "host", std::nullopt, "", std::nullopt, std::nullopt},
      {"http://host/?", "http", "host", std::nullopt, "/", "", std::nullopt},
      {"file:///Movies/a%20b.mp4", "file", std::nullopt, std::nullopt, "/Movies/a b.mp4", std::nullopt,
       std::nullopt},
      {"kivolive://sso/localfile=%2FMovies%2Fa%20b.mp4&pathencoded=1&startpos=5", "kivolive", "sso",
       std::nullopt, "/localfile=/Movies/a b.mp4&pathencoded=1&startpos=5", std::nullopt, std::nullopt},
      {"ZNPVortaPlayer://cocoaZenbarPlayer.action/aspect=3", "ZNPVortaPlayer", "cocoaZenbarPlayer.action",
       std::nullopt, "/aspect=3", std::nullopt, std::nullopt},
      {"mailto:someone@example.com", "mailto", std::nullopt, std::nullopt, "someone@example.com",
       std::nullopt, std::nullopt},
      {"relative/path.txt", "", std::nullopt, std::nullopt, "relative/path.txt", std::nullopt, std::nullopt},
      {"http://host:/x", "http", "host", std::nullopt, "/x", std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto url = URL::URLWithString(c.text);
    ASSERT_TRUE(url.has_value()) << c.text;
    // The text is kept exactly as given, escapes and trailing slash included, although path()
    // changes both.
    EXPECT_EQ(url->absoluteString(), c.text);
    EXPECT_EQ(url->scheme(), c.scheme) << c.text;
    EXPECT_EQ(url->host(), c.host) << c.text;
    EXPECT_EQ(url->port(), c.port) << c.text;
    EXPECT_EQ(url->path(), c.path) << c.text;
    EXPECT_EQ(url->query(), c.query) << c.text;
    EXPECT_EQ(url->fragment(), c.fragment) << c.text;
  }
}

TEST(URLParsing, InvalidTextsGiveNothing) {
  // Nothing is repaired on the way in: spaces, quotes and characters outside ASCII must already be
  // escaped. Other rows hold a port above 65535, an unclosed bracket and a second # sign.
  for (const char* bad : {"", "http://host/a b", "http://host/\u00e9", "http://host/%zz", "http://host/%4",
                          "http://host:99999/", "http://host:80a/", "http://[::1/", "http://host/[x]",
                          "http://host/a#b#c", "http://ho st/", "http://host/\"q\"", "http://h/<x>"}) {
    EXPECT_EQ(URL::URLWithString(bad), std::nullopt) << '"' << bad << '"';
  }
}

TEST(URLFile, FileURLsEscapeThePath) {
  const URL url = URL::fileURLWithPath("/Movies/a b#1?.mp4", false);
  // Without escaping, # and ? would start a fragment or a query and cut the file name short.
  EXPECT_EQ(url.absoluteString(), "file:///Movies/a%20b%231%3F.mp4");
  EXPECT_TRUE(url.isFileURL());
  EXPECT_EQ(url.path(), "/Movies/a b#1?.mp4");
  EXPECT_EQ(url.lastPathComponent(), "a b#1?.mp4");
  EXPECT_EQ(url.pathExtension(), "mp4");
  EXPECT_EQ(url.host(), std::nullopt);
  EXPECT_EQ(url.query(), std::nullopt);

  const URL unicode = URL::fileURLWithPath("/\u4e2d/\u00e9.mkv", false);
  EXPECT_EQ(unicode.absoluteString(), "file:///%E4%B8%AD/%C3%A9.mkv");
  EXPECT_EQ(unicode.path(), "/\u4e2d/\u00e9.mkv");
  // What fileURLWithPath writes, URLWithString reads back to the same URL.
  EXPECT_EQ(URL::URLWithString(url.absoluteString()), url);
  // Equality compares the text, so this also shows that parsing leaves the escapes in the form in
  // which they were written.
  EXPECT_EQ(URL::URLWithString(unicode.absoluteString()), unicode);
}

TEST(URLFile, FoldersEndWithASlashAndRelativePathsUseTheCurrentFolder) {
  testsupport::TempDir dir;
  const std::string folder = (dir / "sub folder").string();
  // Has to exist before the URL is made: the path carries no trailing slash, so only the disk can
  // tell that it is a folder.
  std::filesystem::create_directories(folder);
  testsupport::writeFile(dir / "file.txt", "x");

  const URL folderURL = URL::fileURLWithPath(folder);
  EXPECT_TRUE(folderURL.hasDirectoryPath());
  // The slash that marks a folder appears in the URL text but not in path(), so the path equals
  // the one passed in.
  EXPECT_EQ(folderURL.path(), folder);
  EXPECT_EQ(folderURL.lastPathComponent(), "sub folder");
  EXPECT_FALSE(URL::fileURLWithPath((dir / "file.txt").string()).hasDirectoryPath());
  // A trailing slash in the path marks a folder even when the flag says false and nothing exists
  // there.
  EXPECT_TRUE(URL::fileURLWithPath("/not/there/", false).hasDirectoryPath());

  const std::filesystem::path saved = std::filesystem::current_path();
  // The current folder belongs to the whole process, so it is changed only around the one call
  // that resolves the relative path and is restored before the check.
  std::filesystem::current_path(dir.path());
  const URL relative = URL::fileURLWithPath("file.txt");
  std::filesystem::current_path(saved);
  EXPECT_EQ(relative.path(), (dir / "file.txt").string());
}

TEST(URLAppend, AppendingEscapesTheComponentAndKeepsTheRest) {
  const URL folder = URL::fileURLWithPath("/data/", true);
  // The slash of the folder is reused, while "/data" gets one added; both lead to a single slash.
  EXPECT_EQ(folder.URLByAppendingPathComponent("a b.mp4").absoluteString(), "file:///data/a%20b.mp4");
  const URL file = URL::fileURLWithPath("/data", false);
  EXPECT_EQ(file.URLByAppendingPathComponent("x").absoluteString(), "file:///data/x");
  EXPECT_EQ(file.URLByAppendingPathComponent("sub", true).absoluteString(), "file:///data/sub/");

  const auto web = URL::URLWithString("http://host/a?q=1#f");
  ASSERT_TRUE(web);
  // The component goes to the end of the path, in front of the query and fragment. Its own ? is
  // escaped so that it cannot start a second query.
  EXPECT_EQ(web->URLByAppendingPathComponent("b?c").absoluteString(), "http://host/a/b%3Fc?q=1#f");
  const auto bare = URL::URLWithString("http://host");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->URLByAppendingPathComponent("x").absoluteString(), "http://host/x");
}

TEST(URLEquality, ComparesTheText) {
  EXPECT_EQ(URL::URLWithString("http://a/b"), URL::URLWithString("http://a/b"));
  EXPECT_NE(URL::URLWithString("http://a/b"), URL::URLWithString("http://a/b/"));
  // %62 is the letter b, but no normalising takes place, so two spellings of one address are
  // unequal.
  EXPECT_NE(URL::URLWithString("http://a/%62"), URL::URLWithString("http://a/b"));
  EXPECT_FALSE(URL::URLWithString("http://a/")->isFileURL());
  // The scheme is compared without regard to case here, unlike the text in the equality checks.
  EXPECT_TRUE(URL::URLWithString("FILE:///x")->isFileURL());
}

}  // namespace
}  // namespace pal
