#pragma once
// pal::URL: an immutable URL value (file URLs and parsed URL texts) with its parts, plus percent escaping
// with chosen allowed-character sets and query-string building and parsing.

#include <bitset>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pal {

// ---- Percent escaping ----

// A set of ASCII characters that may stay unescaped. Bytes outside ASCII, control characters and the
// space are never in a set, so they are always escaped.
using URLCharacterSet = std::bitset<128>;

// The characters of the text (only visible ASCII counts).
URLCharacterSet characterSet(std::string_view characters);
// Every visible ASCII character except the given ones.
URLCharacterSet everythingExcept(std::string_view characters);

URLCharacterSet alphanumericCharacters();        // A-Z a-z 0-9
URLCharacterSet unreservedCharacters();          // A-Z a-z 0-9 - . _ ~
URLCharacterSet urlLegalCharacters();            // unreserved and reserved characters of RFC 2396
URLCharacterSet urlPathAllowedCharacters();      // unreserved and !$&'()*+,/:=@
URLCharacterSet urlQueryAllowedCharacters();     // unreserved and !$&'()*+,/:;=?@
URLCharacterSet urlFragmentAllowedCharacters();  // same as the query set
URLCharacterSet urlHostAllowedCharacters();      // unreserved and !$&'()*+,:;=[]
// What a key or value of a form-encoded query may keep: unreserved and "/?" (so "&", "=", "+" and "#"
// inside a value cannot change the structure of the query).
URLCharacterSet urlQueryComponentAllowedCharacters();

// Every byte that is not in the allowed set becomes "%XX" (upper-case hex), so UTF-8 text is escaped
// byte by byte. Example: ("/Movies/a b.mp4", unreservedCharacters()) -> "%2FMovies%2Fa%20b.mp4".
std::string percentEscape(std::string_view text, const URLCharacterSet& allowed);
// Replaces each "%XX" by its byte. Empty when a "%" is not followed by two hex digits. "+" stays "+".
std::optional<std::string> percentUnescape(std::string_view text);

// ---- Query strings ----

using QueryItems = std::vector<std::pair<std::string, std::string>>;

enum class QueryEncoding {
  PercentEscaped,  // keys and values escaped with urlQueryComponentAllowedCharacters(), unescaped on parse
  Raw,             // keys and values taken as they are
};

// "k1=v1&k2=v2" in the order given; "" for no items.
std::string queryString(const QueryItems& items, QueryEncoding encoding = QueryEncoding::PercentEscaped);
// Splits at "&"; each part with a "=" gives key = text before the first "=", value = text after it; parts
// without "=" are skipped. With PercentEscaped, a key or value whose escapes are invalid is kept as it is.
QueryItems queryItems(std::string_view query, QueryEncoding encoding = QueryEncoding::PercentEscaped);

// ---- URL ----

class URL {
 public:
  // A "file://" URL for the path; a relative path is taken from the current folder. The path is
  // percent-escaped with urlPathAllowedCharacters(). A folder's URL ends with "/": given by the path's
  // trailing slash or by isDirectory, or (first form) looked up on the disk.
  static URL fileURLWithPath(std::string_view path);
  static URL fileURLWithPath(std::string_view path, bool isDirectory);

  // Parses "scheme:[//[user@]host[:port]]path[?query][#fragment]" (or a relative reference without a
  // scheme). Empty for an empty text, characters that a URL may not hold (spaces, non-ASCII, brackets
  // outside the host), invalid percent escapes or a port that is not a number up to 65535.
  static std::optional<URL> URLWithString(std::string_view text);

  const std::string& absoluteString() const { return text_; }
  const std::string& scheme() const { return scheme_; }
  // The host without IPv6 brackets; empty when the URL has no host or an empty one.
  std::optional<std::string> host() const;
  std::optional<int> port() const { return port_; }
  // The path with escapes removed and without a trailing slash (the root stays "/").
  std::string path() const;
  const std::string& percentEncodedPath() const { return path_; }
  // The escaped query and fragment; empty when there is no "?" or "#" ("" when they are present but empty).
  const std::optional<std::string>& query() const { return query_; }
  const std::optional<std::string>& fragment() const { return fragment_; }

  bool isFileURL() const;
  bool hasDirectoryPath() const { return !path_.empty() && path_.back() == '/'; }
  std::string lastPathComponent() const;
  std::string pathExtension() const;

  // The component is escaped with urlPathAllowedCharacters() and joined to the path with one "/"; the
  // query and fragment are kept.
  URL URLByAppendingPathComponent(std::string_view component, bool isDirectory = false) const;

  bool operator==(const URL& other) const { return text_ == other.text_; }

 private:
  URL() = default;
  void rebuildText();

  std::string text_;
  std::string scheme_;
  std::optional<std::string> authority_;  // raw text between "//" and the path
  std::string host_;
  std::optional<int> port_;
  std::string path_;  // escaped
  std::optional<std::string> query_;
  std::optional<std::string> fragment_;
};

}  // namespace pal
