/*
 * Offers string helpers on UTF-8 text: conversion to and from UTF-32, lenient number parsing,
 * ASCII case and splitting tools, printf-style formatting, and path handling. The functions work
 * on the text alone, except the home-directory lookups, which read HOME and the user database.
 * Number parsers accept leading white space and ignore trailing text, giving zero or false when
 * nothing fits. Most path functions first pass their input through fixSlashes, so they can count
 * on single slashes and no trailing one. Tilde expansion feeds path standardization, which in turn
 * relies on split and join.
 */
#include "pal/foundation/StringUtils.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>

namespace pal {

namespace {

// Stands in for ill-formed input in both directions of the UTF conversion.
constexpr char32_t kReplacement = 0xFFFD;

// Compares against fixed ASCII characters, so the result doesn't depend on the locale and signed
// char values are no problem, as they would be with the C library's isspace.
bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

std::string_view skipSpace(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && isSpace(text[i])) {
    ++i;
  }
  return text.substr(i);
}

// Reads [sign]digits from the start (after white space) and saturates at the limits of T.
template <class T>
T parseLeadingInteger(std::string_view text) {
  text = skipSpace(text);
  bool negative = false;
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  // Accumulate towards the sign so that the most negative value is reachable.
  T value = 0;
  bool saturated = false;
  for (; i < text.size() && isDigit(text[i]); ++i) {
    if (saturated) {
      continue;
    }
    const T digit = static_cast<T>(text[i] - '0');
    if (negative) {
      // Tests before multiplying, as signed overflow is undefined. For int32 at -214748364, digit
      // 8 passes and gives -2147483648, while digit 9 moves the bound to -214748363 and saturates.
      if (value < (std::numeric_limits<T>::min() + digit) / 10) {
        value = std::numeric_limits<T>::min();
        saturated = true;
      } else {
        value = static_cast<T>(value * 10 - digit);
      }
    } else {
      // The mirror case: int32 at 214748364 accepts digit 7 to reach 2147483647, and digit 8
      // saturates.
      if (value > (std::numeric_limits<T>::max() - digit) / 10) {
        value = std::numeric_limits<T>::max();
        saturated = true;
      } else {
        value = static_cast<T>(value * 10 + digit);
      }
    }
  }
  return value;
}

// Locale-independent strtod for the overflow and underflow cases that from_chars leaves unset.
double strtodC(const std::string& text) {
  // Made once and kept for the life of the process. Under a locale with a decimal comma, plain
  // strtod would stop at the "." of "1.5e999".
  static locale_t cLocale = newlocale(LC_ALL_MASK, "C", nullptr);
  return strtod_l(text.c_str(), nullptr, cLocale);
}

// Slash-free view of a path: no trailing slashes (the root stays "/").
std::string_view withoutTrailingSlashes(std::string_view path) {
  // Returns a view into the caller's characters, so it must not outlive them.
  while (path.size() > 1 && path.back() == '/') {
    path.remove_suffix(1);
  }
  return path;
}

// Collapses runs of "/" into one and removes a trailing slash (the root stays "/").
std::string fixSlashes(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '/' && !out.empty() && out.back() == '/') {
      continue;
    }
    out.push_back(c);
  }
  // Runs are already collapsed, so at most one slash is left to remove.
  if (out.size() > 1 && out.back() == '/') {
    out.pop_back();
  }
  return out;
}

// Position of the "." that starts the extension of the last component of a fixed path, or npos.
std::size_t extensionDot(std::string_view fixedPath) {
  const std::size_t slash = fixedPath.rfind('/');
  const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
  const std::size_t dot = fixedPath.rfind('.');
  // The second test also rejects a dot in a directory name: in "/a.d/c" the dot is at 2 but the
  // name starts at 5.
  if (dot == std::string_view::npos || dot <= nameStart || dot + 1 == fixedPath.size()) {
    return std::string_view::npos;  // no dot, a leading dot (hidden file) or an empty extension
  }
  return dot;
}

}  // namespace

// ---- UTF-8 and UTF-32 ----

std::u32string utf32FromUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  // char may be signed; without the cast, bytes from 0x80 up would be negative and fail the range
  // tests.
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = byte(i);
    if (lead < 0x80) {
      out.push_back(lead);
      ++i;
      continue;
    }
    // Length and the allowed range of the second byte exclude overlong forms, surrogates and values
    // above U+10FFFF (Unicode table 3-7).
    std::size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t cp = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
      cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      cp = lead & 0x0F;
      if (lead == 0xE0) {
        low = 0xA0;
      } else if (lead == 0xED) {
        high = 0x9F;
      }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      cp = lead & 0x07;
      if (lead == 0xF0) {
        low = 0x90;
      } else if (lead == 0xF4) {
        high = 0x8F;
      }
    } else {
      // A stray continuation byte, or a lead that no well-formed sequence uses (0xC0, 0xC1, 0xF5
      // and up), is replaced on its own.
      out.push_back(kReplacement);
      ++i;
      continue;
    }
    std::size_t j = 1;
    // Stops at the first byte that doesn't fit or at the end of the text. E2 82 AC builds up 0x2,
    // 0x82, then 0x20AC.
    for (; j < length && i + j < text.size(); ++j) {
      const unsigned char b = byte(i + j);
      const unsigned char lo = j == 1 ? low : 0x80;
      const unsigned char hi = j == 1 ? high : 0xBF;
      if (b < lo || b > hi) {
        break;
      }
      cp = (cp << 6) | (b & 0x3F);
    }
    if (j == length) {
      out.push_back(cp);
    } else {
      out.push_back(kReplacement);  // the maximal ill-formed subpart becomes one replacement
    }
    // Advances only past the bytes accepted, so the one that broke the sequence is decoded afresh:
    // E2 82 41 gives one replacement and then "A". As j starts at 1, the loop always moves on.
    i += j;
  }
  return out;
}

// Picks the shortest form for the code point: U+20AC gives E2 82 AC. It does not check for
// surrogates or values above U+10FFFF, which utf8FromUtf32 replaces before calling; other callers
// must pass valid code points.
void appendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string utf8FromUtf32(std::u32string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char32_t cp : text) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      cp = kReplacement;
    }
    appendUtf8(out, cp);
  }
  return out;
}

// The text must end with a zero character, since its length is found by scanning. A null pointer
// gives an empty string.
std::string utf8FromWideText(const char32_t* text) {
  if (text == nullptr) {
    return {};
  }
  return utf8FromUtf32(std::u32string_view(text));
}

bool isValidUtf8(std::string_view text) {
  // Decoding maps every ill-formed part to U+FFFD; a well-formed text re-encodes to the same bytes.
  return utf8FromUtf32(utf32FromUtf8(text)) == text;
}

// ---- Numbers ----

std::int32_t intValue(std::string_view text) {
  return parseLeadingInteger<std::int32_t>(text);
}

std::int64_t integerValue(std::string_view text) {
  return parseLeadingInteger<std::int64_t>(text);
}

double doubleValue(std::string_view text) {
  text = skipSpace(text);
  bool negative = false;
  // The sign is taken off here because from_chars does not accept "+". It does accept "-", so
  // without the second test "+-5" would read as -5.
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
      return 0;  // a second sign is not a number
    }
  }
  double value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec == std::errc::invalid_argument) {
    return 0;
  }
  // Here from_chars leaves value untouched but sets end past the number. strtod then gives
  // infinity for "1e999" and zero for "1e-999".
  if (ec == std::errc::result_out_of_range) {
    value = strtodC(std::string(text.data(), end));
  }
  return negative ? -value : value;
}

// Looks at the first character after white space, one sign and leading zeros: "-0012" and "Yes"
// are true; "00", "0.5" and "no" are false.
bool boolValue(std::string_view text) {
  text = skipSpace(text);
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
    ++i;
  }
  while (i < text.size() && text[i] == '0') {
    ++i;
  }
  if (i >= text.size()) {
    return false;
  }
  const char c = text[i];
  return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

// ---- Case, trimming, splitting ----

std::string toLower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    // Only ASCII letters change. Bytes of multi-byte UTF-8 sequences lie outside this range, so
    // they pass through whole.
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  return out;
}

std::string toUpper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') {
      c = static_cast<char>(c - 'a' + 'A');
    }
  }
  return out;
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  // ASCII folding never changes the length, so differing sizes settle it without making copies.
  return a.size() == b.size() && toLower(a) == toLower(b);
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  // A value no digit can have; test for it before combining digits.
  return -1;
}

std::string trim(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && isSpace(text[begin])) {
    ++begin;
  }
  // Bounded by begin, so text of nothing but white space ends as an empty string.
  while (end > begin && isSpace(text[end - 1])) {
    --end;
  }
  return std::string(text.substr(begin, end - begin));
}

// Keeps empty parts: "a,,b" gives "a", "", "b", and empty text gives one empty part. The result
// therefore holds at least one element.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
  std::vector<std::string> parts;
  // An empty separator matches everywhere without advancing, so the loop below would never end.
  if (separator.empty()) {
    parts.emplace_back(text);
    return parts;
  }
  std::size_t start = 0;
  while (true) {
    const std::size_t found = text.find(separator, start);
    if (found == std::string_view::npos) {
      parts.emplace_back(text.substr(start));
      return parts;
    }
    parts.emplace_back(text.substr(start, found - start));
    start = found + separator.size();
  }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) {
      out.append(separator);
    }
    out.append(parts[i]);
  }
  return out;
}

bool hasPrefix(std::string_view text, std::string_view prefix) {
  // An empty prefix answers false, unlike starts_with; hasSuffix follows the same rule.
  return !prefix.empty() && text.starts_with(prefix);
}

bool hasSuffix(std::string_view text, std::string_view suffix) {
  return !suffix.empty() && text.ends_with(suffix);
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  if (from.empty()) {
    return std::string(text);
  }
  std::string out;
  std::size_t start = 0;
  while (true) {
    const std::size_t found = text.find(from, start);
    if (found == std::string_view::npos) {
      out.append(text.substr(start));
      return out;
    }
    out.append(text.substr(start, found - start));
    out.append(to);
    // Continues after the match in the source text, so inserted text is not searched again and
    // matches don't overlap: "aaa" with "aa" replaced by "b" gives "ba".
    start = found + from.size();
  }
}

std::string format(const char* fmt, ...) {
  if (fmt == nullptr) {
    return {};
  }
  va_list args;
  va_start(args, fmt);
  // Measuring uses up an argument list, so the first pass works on a copy and the second on the
  // original.
  va_list copy;
  va_copy(copy, args);
  const int needed = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (needed > 0) {
    // Room for the terminating NUL that vsnprintf writes; the second resize takes it off again. A
    // formatting error, reported as a negative length, gives an empty string.
    out.resize(static_cast<std::size_t>(needed) + 1);
    std::vsnprintf(out.data(), out.size(), fmt, args);
    out.resize(static_cast<std::size_t>(needed));
  }
  va_end(args);
  return out;
}

// ---- Paths ----

std::string lastPathComponent(std::string_view path) {
  // Trailing slashes don't count as a component: "/a/b//" gives "b".
  const std::string_view fixed = withoutTrailingSlashes(path);
  if (fixed == "/") {
    return "/";
  }
  const std::size_t slash = fixed.rfind('/');
  return std::string(slash == std::string_view::npos ? fixed : fixed.substr(slash + 1));
}

std::string pathExtension(std::string_view path) {
  const std::string fixed = fixSlashes(path);
  const std::size_t dot = extensionDot(fixed);
  return dot == std::string::npos ? std::string() : fixed.substr(dot + 1);
}

// The root is its own parent, and a lone relative name has none: "/a" gives "/", "a" gives an
// empty string, "a//b/" gives "a".
std::string stringByDeletingLastPathComponent(std::string_view path) {
  const std::string fixed = fixSlashes(path);
  if (fixed == "/") {
    return "/";
  }
  const std::size_t slash = fixed.rfind('/');
  if (slash == std::string::npos) {
    return {};
  }
  if (slash == 0) {
    return "/";
  }
  return fixed.substr(0, slash);
}

std::string stringByDeletingPathExtension(std::string_view path) {
  const std::string fixed = fixSlashes(path);
  const std::size_t dot = extensionDot(fixed);
  return dot == std::string::npos ? fixed : fixed.substr(0, dot);
}

std::string stringByAppendingPathComponent(std::string_view path, std::string_view component) {
  // Joining to an empty path would put a slash in front and turn a relative component into an
  // absolute one.
  if (path.empty()) {
    return fixSlashes(component);
  }
  if (component.empty()) {
    return fixSlashes(path);
  }
  std::string joined(path);
  joined.push_back('/');
  joined.append(component);
  return fixSlashes(joined);
}

std::optional<std::string> stringByAppendingPathExtension(std::string_view path, std::string_view ext) {
  const std::string fixed = fixSlashes(path);
  // An extension needs a name to attach to, so an empty path and the root are refused, as is an
  // extension that starts with a slash.
  if (fixed.empty() || fixed == "/" || hasPrefix(ext, "/")) {
    return std::nullopt;
  }
  if (ext.empty()) {
    return fixed;
  }
  return fixed + "." + fixSlashes(ext);
}

std::vector<std::string> pathComponents(std::string_view path) {
  std::vector<std::string> components;
  if (path.empty()) {
    return components;
  }
  if (path.front() == '/') {
    components.emplace_back("/");
  }
  for (const std::string& part : split(path, "/")) {
    if (!part.empty()) {
      components.push_back(part);
    }
  }
  const bool onlyRoot = components.size() == 1 && components.front() == "/";
  // A trailing slash is reported as a last "/" component: "/a/b/" gives "/", "a", "b", "/". The
  // root alone is not doubled.
  if (path.back() == '/' && !components.empty() && !onlyRoot) {
    components.emplace_back("/");
  }
  return components;
}

std::string homeDirectory() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    return home;
  }
  struct passwd entry {};
  struct passwd* result = nullptr;
  std::vector<char> buffer(16384);
  // A user without an entry is reported as success with a null result, so both are tested. The
  // entry's strings live in buffer and are copied into the returned string before it goes.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr) {
    return result->pw_dir;
  }
  return "/";
}

std::optional<std::string> homeDirectoryForUser(const std::string& user) {
  struct passwd entry {};
  struct passwd* result = nullptr;
  std::vector<char> buffer(16384);
  if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
      result->pw_dir != nullptr) {
    return std::string(result->pw_dir);
  }
  return std::nullopt;
}

std::string stringByExpandingTildeInPath(std::string_view path) {
  if (path.empty() || path.front() != '~') {
    return std::string(path);
  }
  const std::size_t slash = path.find('/');
  // For "~root/x" the slash is at 5, so the user is the 4 characters "root" and the rest is "/x".
  // In "~" and "~/x" the user is empty, meaning the current one.
  const std::string_view user = path.substr(1, slash == std::string_view::npos ? path.npos : slash - 1);
  const std::string_view rest = slash == std::string_view::npos ? std::string_view() : path.substr(slash);
  std::string home;
  if (user.empty()) {
    home = homeDirectory();
  } else if (auto found = homeDirectoryForUser(std::string(user))) {
    home = *found;
  } else {
    // An unknown user leaves the path exactly as it came, with its slashes untouched.
    return std::string(path);
  }
  return fixSlashes(home + std::string(rest));
}

// Works on the text alone and doesn't resolve symbolic links, so removing "link/.." can name
// another directory than the file system would reach.
std::string stringByStandardizingPath(std::string_view path) {
  const std::string expanded = stringByExpandingTildeInPath(path);
  if (expanded.empty()) {
    return expanded;
  }
  const bool absolute = expanded.front() == '/';
  std::vector<std::string> kept;
  for (const std::string& part : split(expanded, "/")) {
    if (part.empty() || part == ".") {
      continue;
    }
    // In an absolute path ".." drops the part before it, and at the root it does nothing:
    // "/a/../../b" gives "/b". In a relative path it is kept as an ordinary part.
    if (part == ".." && absolute) {
      if (!kept.empty()) {
        kept.pop_back();
      }
      continue;
    }
    kept.push_back(part);
  }
  const std::string joined = join(kept, "/");
  if (absolute) {
    return "/" + joined;
  }
  // A relative path whose parts all vanish, such as "./", still names the current directory.
  return joined.empty() ? std::string(".") : joined;
}

}  // namespace pal
