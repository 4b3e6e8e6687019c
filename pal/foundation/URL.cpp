/*
 * Parses, builds and takes apart URLs, with the percent escaping and query string helpers they
 * need. A parsed text is cut from the outside in: scheme, fragment, query, authority, and what is
 * left is the path. The parts are stored still escaped and are checked against character sets;
 * host and path are unescaped when they are asked for. File URLs and appended components go the
 * other way, escaping plain text into the path. Code that changes a part must then call
 * rebuildText(), since the full text is stored beside the parts.
 */
#include "pal/foundation/URL.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <vector>

#include "pal/foundation/StringUtils.h"

namespace pal {

namespace {

constexpr std::string_view kUnreservedMarks = "-._~";
constexpr std::string_view kSubDelims = "!$&'()*+,;=";

bool isVisibleAscii(unsigned char c) {
  return c > 0x20 && c < 0x7F;
}

bool isAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDecimalDigit(char c) {
  return c >= '0' && c <= '9';
}

// Characters a URL text may hold outside the host's brackets, besides "%" escapes.
const URLCharacterSet& urlTextCharacters() {
  // Built once, on the first call, and shared by later ones.
  static const URLCharacterSet set =
      unreservedCharacters() | characterSet(kSubDelims) | characterSet(":/?#@");
  return set;
}

// Every character is allowed and every "%" starts a valid escape.
bool isWellFormedPart(std::string_view text, const URLCharacterSet& allowed) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '%') {
      // Both digits must lie inside the text: in "%4" i + 2 is 2, equal to the size, so the part
      // is refused.
      if (i + 2 >= text.size() || hexDigitValue(text[i + 1]) < 0 || hexDigitValue(text[i + 2]) < 0) {
        return false;
      }
      i += 2;
      continue;
    }
    // Non-ASCII bytes are refused before the set is asked; such text has to arrive
    // percent-escaped.
    if (c >= 128 || !allowed.test(c)) {
      return false;
    }
  }
  return true;
}

std::string currentDirectory() {
  std::vector<char> buffer(PATH_MAX);
  if (getcwd(buffer.data(), buffer.size()) != nullptr) {
    return buffer.data();
  }
  // A non-empty fallback matters, because absolutePath() looks at the last character of this
  // result.
  return "/";
}

bool isDirectoryOnDisk(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a link to a folder counts as a folder. A path that does not
  // exist counts as no folder.
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The result is not empty, which lets callers use back() on it; an empty path gives the current
// folder. "." and ".." components are left as they are.
std::string absolutePath(std::string_view path) {
  if (!path.empty() && path.front() == '/') {
    return std::string(path);
  }
  std::string joined = currentDirectory();
  if (!path.empty()) {
    if (joined.back() != '/') {
      joined.push_back('/');
    }
    joined.append(path);
  }
  return joined;
}

}  // namespace

// ---- Percent escaping ----

URLCharacterSet characterSet(std::string_view characters) {
  URLCharacterSet set;
  for (char ch : characters) {
    const auto c = static_cast<unsigned char>(ch);
    // Spaces, control characters and non-ASCII bytes in the argument are dropped, so a set built
    // here cannot hold them.
    if (isVisibleAscii(c)) {
      set.set(c);
    }
  }
  return set;
}

URLCharacterSet everythingExcept(std::string_view characters) {
  URLCharacterSet set;
  for (unsigned char c = 0x21; c < 0x7F; ++c) {
    set.set(c);
  }
  return set & ~characterSet(characters);
}

URLCharacterSet alphanumericCharacters() {
  return characterSet("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789");
}

URLCharacterSet unreservedCharacters() {
  return alphanumericCharacters() | characterSet(kUnreservedMarks);
}

URLCharacterSet urlLegalCharacters() {
  // RFC 2396: alphanumerics, the marks "-_.!~*'()" and the reserved ";/?:@&=+$,".
  return alphanumericCharacters() | characterSet("-_.!~*'()") | characterSet(";/?:@&=+$,");
}

URLCharacterSet urlPathAllowedCharacters() {
  // "?", "#" and ";" are left out, so they are escaped in a path. A bare "?" or "#" there would
  // start a query or a fragment when the text is parsed again.
  return unreservedCharacters() | characterSet("!$&'()*+,/:=@");
}

URLCharacterSet urlQueryAllowedCharacters() {
  return unreservedCharacters() | characterSet("!$&'()*+,/:;=?@");
}

URLCharacterSet urlFragmentAllowedCharacters() {
  return urlQueryAllowedCharacters();
}

URLCharacterSet urlHostAllowedCharacters() {
  return unreservedCharacters() | characterSet("!$&'()*+,:;=[]");
}

URLCharacterSet urlQueryComponentAllowedCharacters() {
  // "&", "=" and "+" are left out, so a key or value holding them cannot be taken for a pair's
  // separators.
  return unreservedCharacters() | characterSet("/?");
}

// Works byte by byte, so a two-byte UTF-8 character gives two escapes: bytes C3 A9 become
// "%C3%A9". "%" has no special treatment: unless the set allows it, "50%" becomes "50%25", and
// text that is already escaped gets escaped again.
std::string percentEscape(std::string_view text, const URLCharacterSet& allowed) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 128 && allowed.test(c)) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

// One broken escape makes the whole result empty rather than partly decoded. "+" stays a plus, and
// the decoded bytes are not checked for being UTF-8.
std::optional<std::string> percentUnescape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (text.size() - i < 3) {
      return std::nullopt;
    }
    const int high = hexDigitValue(text[i + 1]);
    const int low = hexDigitValue(text[i + 2]);
    if (high < 0 || low < 0) {
      return std::nullopt;
    }
    // For "%2F" this is 2 * 16 + 15 = 47, the slash.
    out.push_back(static_cast<char>(high * 16 + low));
    // Steps over the digits, so decoded output is not scanned again: "%2541" gives "%41", not "A".
    i += 2;
  }
  return out;
}

// ---- Query strings ----

std::string queryString(const QueryItems& items, QueryEncoding encoding) {
  const URLCharacterSet allowed = urlQueryComponentAllowedCharacters();
  const auto encode = [&](const std::string& text) {
    return encoding == QueryEncoding::PercentEscaped ? percentEscape(text, allowed) : text;
  };
  std::string out;
  for (const auto& [key, value] : items) {
    // After the first pair the output holds at least "=", so this test works even when the key and
    // value are empty.
    if (!out.empty()) {
      out.push_back('&');
    }
    out += encode(key);
    out.push_back('=');
    out += encode(value);
  }
  return out;
}

QueryItems queryItems(std::string_view query, QueryEncoding encoding) {
  const auto decode = [&](std::string_view text) {
    if (encoding == QueryEncoding::PercentEscaped) {
      // Text with a broken escape is kept raw instead of losing the pair.
      if (auto unescaped = percentUnescape(text)) {
        return *unescaped;
      }
    }
    return std::string(text);
  };
  QueryItems items;
  if (query.empty()) {
    return items;
  }
  // Splitting comes before decoding, so an escaped "%26" stays inside its value and does not start
  // a new pair.
  for (const std::string& part : split(query, "&")) {
    const std::size_t equals = part.find('=');
    // Parts without "=" are skipped, including the empty one in "a=1&&b=2".
    if (equals == std::string::npos) {
      continue;
    }
    const std::string_view view(part);
    // The first "=" divides the pair: "a=b=c" gives "a" and "b=c". Repeated keys are all kept, in
    // order.
    items.emplace_back(decode(view.substr(0, equals)), decode(view.substr(equals + 1)));
  }
  return items;
}

// ---- URL ----

URL URL::fileURLWithPath(std::string_view path) {
  const std::string absolute = absolutePath(path);
  // The answer depends on the disk at the time of the call. The path is already absolute here, so
  // the other overload does not prepend the current folder again.
  return fileURLWithPath(absolute, absolute.back() == '/' || isDirectoryOnDisk(absolute));
}

URL URL::fileURLWithPath(std::string_view path, bool isDirectory) {
  std::string absolute = absolutePath(path);
  // The trailing slash is what marks a folder in the URL. Passing false does not remove a slash
  // that is already there.
  if (isDirectory && absolute.back() != '/') {
    absolute.push_back('/');
  }
  URL url;
  url.scheme_ = "file";
  url.authority_ = "";
  url.path_ = percentEscape(absolute, urlPathAllowedCharacters());
  url.rebuildText();
  return url;
}

std::optional<URL> URL::URLWithString(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  URL url;
  // The text is kept exactly as given; a parsed URL is not rebuilt from its parts.
  url.text_ = std::string(text);
  std::string_view rest = text;

  // Scheme: a letter, then letters, digits, "+", "-" or ".", ended by ":" before any "/", "?" or "#".
  const std::size_t colon = rest.find(':');
  // When none is found this is npos, the largest value, so the comparison with the colon's
  // position still holds. In "a/b:c" the slash comes first and there is no scheme.
  const std::size_t delimiter = rest.find_first_of("/?#");
  if (colon != std::string_view::npos && colon > 0 && colon < delimiter && isAlpha(rest.front())) {
    bool validScheme = true;
    for (char c : rest.substr(0, colon)) {
      validScheme = validScheme && (isAlpha(c) || isDecimalDigit(c) || c == '+' || c == '-' || c == '.');
    }
    if (validScheme) {
      url.scheme_ = std::string(rest.substr(0, colon));
      rest.remove_prefix(colon + 1);
    }
  }

  // The fragment is cut before the query because it may hold a "?": "/p#a?b" has the fragment
  // "a?b" and no query.
  if (const std::size_t hash = rest.find('#'); hash != std::string_view::npos) {
    url.fragment_ = std::string(rest.substr(hash + 1));
    rest = rest.substr(0, hash);
  }
  if (const std::size_t question = rest.find('?'); question != std::string_view::npos) {
    url.query_ = std::string(rest.substr(question + 1));
    rest = rest.substr(0, question);
  }
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    const std::size_t slash = rest.find('/');
    const std::string_view authority = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
    url.authority_ = std::string(authority);

    std::string_view hostPort = authority;
    // The last "@" ends the user part. An earlier one lands inside that part, whose check excludes
    // "@", so "a@b@host" is refused.
    if (const std::size_t at = hostPort.rfind('@'); at != std::string_view::npos) {
      if (!isWellFormedPart(hostPort.substr(0, at), urlTextCharacters() & ~characterSet("@/?#"))) {
        return std::nullopt;
      }
      hostPort.remove_prefix(at + 1);
    }
    std::string_view portText;
    // An address in brackets holds colons of its own, so it must be split off before looking for
    // the port: "[::1]:8080" gives host "::1" and port text "8080". The characters inside are
    // checked, not the form of the address.
    if (hostPort.starts_with("[")) {
      const std::size_t close = hostPort.find(']');
      if (close == std::string_view::npos) {
        return std::nullopt;
      }
      const std::string_view inside = hostPort.substr(1, close - 1);
      if (inside.empty() || inside.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) {
        return std::nullopt;
      }
      url.host_ = std::string(inside);
      const std::string_view after = hostPort.substr(close + 1);
      if (!after.empty() && after.front() != ':') {
        return std::nullopt;
      }
      portText = after.empty() ? after : after.substr(1);
    } else {
      // With "a:b:80" the host would be "a:b", which fails the check below because ":" is
      // excluded.
      const std::size_t portColon = hostPort.rfind(':');
      const std::string_view host = hostPort.substr(0, portColon);
      if (!isWellFormedPart(host, urlTextCharacters() & ~characterSet(":@/?#"))) {
        return std::nullopt;
      }
      url.host_ = std::string(host);
      portText = portColon == std::string_view::npos ? std::string_view() : hostPort.substr(portColon + 1);
    }
    // An empty port, as in "host:", is accepted and leaves the port unset.
    if (!portText.empty()) {
      // Five digits at most keeps the number within 99999, far from the saturation limit of
      // intValue(); the range test below then does the rest.
      if (portText.size() > 5 || portText.find_first_not_of("0123456789") != std::string_view::npos) {
        return std::nullopt;
      }
      const int port = intValue(portText);
      if (port > 65535) {
        return std::nullopt;
      }
      url.port_ = port;
    }
  }
  url.path_ = std::string(rest);

  // "?" may appear again in a query or fragment, but a second "#" is refused: "a#b#c" leaves "b#c"
  // as the fragment.
  const URLCharacterSet pathCharacters = urlTextCharacters() & ~characterSet("?#");
  const URLCharacterSet queryCharacters = urlTextCharacters() & ~characterSet("#");
  if (!isWellFormedPart(url.path_, pathCharacters) ||
      (url.query_ && !isWellFormedPart(*url.query_, queryCharacters)) ||
      (url.fragment_ && !isWellFormedPart(*url.fragment_, queryCharacters))) {
    return std::nullopt;
  }
  return url;
}

// Host and port are written through the authority, so changing host_ or port_ alone would not show
// in the text. A query or fragment that is present but empty still writes its "?" or "#".
void URL::rebuildText() {
  text_.clear();
  if (!scheme_.empty()) {
    text_ = scheme_ + ":";
  }
  if (authority_) {
    text_ += "//" + *authority_;
  }
  text_ += path_;
  if (query_) {
    text_ += "?" + *query_;
  }
  if (fragment_) {
    text_ += "#" + *fragment_;
  }
}

std::optional<std::string> URL::host() const {
  if (host_.empty()) {
    return std::nullopt;
  }
  return percentUnescape(host_).value_or(host_);
}

std::string URL::path() const {
  std::string unescaped = percentUnescape(path_).value_or(path_);
  // One trailing slash goes, and the root "/" stays. This runs after unescaping, so a final "%2F"
  // is dropped too.
  if (unescaped.size() > 1 && unescaped.back() == '/') {
    unescaped.pop_back();
  }
  return unescaped;
}

bool URL::isFileURL() const {
  return equalsIgnoringCase(scheme_, "file");
}

std::string URL::lastPathComponent() const {
  // An escaped slash has become a real one by now: "/a%2Fb" answers "b".
  return pal::lastPathComponent(path());
}

std::string URL::pathExtension() const {
  return pal::pathExtension(path());
}

URL URL::URLByAppendingPathComponent(std::string_view component, bool isDirectory) const {
  URL url = *this;
  // The component is plain text: its "%" and "?" are escaped, while "/" is kept, so "a/b" adds two
  // levels.
  std::string escaped = percentEscape(component, urlPathAllowedCharacters());
  while (!escaped.empty() && escaped.front() == '/') {
    escaped.erase(escaped.begin());
  }
  if (url.path_.empty() || url.path_.back() != '/') {
    if (!url.path_.empty() || url.authority_) {
      url.path_.push_back('/');
    }
  }
  url.path_ += escaped;
  if (isDirectory && url.path_.back() != '/') {
    url.path_.push_back('/');
  }
  url.rebuildText();
  return url;
}

}  // namespace pal
