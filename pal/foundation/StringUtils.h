#pragma once
// Text helpers with the platform's string semantics: UTF-8/UTF-32 conversion, number parsing that reads
// a leading number the way the platform's string accessors do, case, trimming, splitting, printf-style
// formatting and the path operations (components, extensions, tilde expansion, standardising).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pal {

// ---- UTF-8 and UTF-32 ----

// Decodes UTF-8 into code points, one unit per character (characters outside the BMP are one unit).
// Every ill-formed sequence (overlong forms, surrogates, values above U+10FFFF, truncated or stray
// continuation bytes) becomes one U+FFFD per maximal ill-formed subpart; decoding never fails.
std::u32string utf32FromUtf8(std::string_view text);

// Encodes code points as UTF-8; surrogates and values above U+10FFFF become U+FFFD.
std::string utf8FromUtf32(std::u32string_view text);
// Appends one code point, which must be a Unicode scalar value, in UTF-8.
void appendUtf8(std::string& out, char32_t codePoint);

// Reads a zero-terminated UTF-32 text (the engine's wide strings); a null pointer gives "".
std::string utf8FromWideText(const char32_t* text);

// True when the bytes are well-formed UTF-8.
bool isValidUtf8(std::string_view text);

// ---- Numbers read from the start of a text ----
// Leading white space is skipped, then an optional sign and the digits up to the first other character
// are read; a text with no digits gives 0. Values beyond the type's range saturate at its limits.

std::int32_t intValue(std::string_view text);
std::int64_t integerValue(std::string_view text);
// A decimal number with optional fraction and exponent (also "inf" and "nan"); 0 when none. Overflow
// gives +-infinity. The decimal point is always ".", whatever the C locale says.
double doubleValue(std::string_view text);
// True when, after white space, an optional sign and leading zeros, the text starts with one of
// "Y", "y", "T", "t" or a digit 1 to 9.
bool boolValue(std::string_view text);

// ---- Case, trimming, splitting ----

std::string toLower(std::string_view text);                       // ASCII letters only; other bytes are kept
std::string toUpper(std::string_view text);                       // ASCII letters only; other bytes are kept
bool equalsIgnoringCase(std::string_view a, std::string_view b);  // ASCII case folding
// The value 0-15 of a hexadecimal digit in either case, or -1.
int hexDigitValue(char c);

// Removes ASCII white space (space, tab, CR, LF, VT, FF) at both ends.
std::string trim(std::string_view text);

// Splits at every occurrence of the separator: "a,,b" gives {"a", "", "b"}, "" gives {""}. An empty
// separator gives the whole text as the only part.
std::vector<std::string> split(std::string_view text, std::string_view separator);
std::string join(const std::vector<std::string>& parts, std::string_view separator);

// As the platform answers them, an empty prefix or suffix is never found.
bool hasPrefix(std::string_view text, std::string_view prefix);
bool hasSuffix(std::string_view text, std::string_view suffix);

// Replaces every non-overlapping occurrence, left to right; an empty pattern changes nothing.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// printf formatting into a std::string.
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// ---- Paths ----
// Paths are "/"-separated texts. Repeated slashes count as one and a trailing slash is ignored, except
// that "/" on its own is the root.

// "/tmp/scratch.tiff" -> "scratch.tiff"; "/tmp/" -> "tmp"; "/" -> "/"; "" -> "".
std::string lastPathComponent(std::string_view path);
// "a.tar.gz" -> "gz"; ".hidden" -> ""; "a." -> ""; "/tmp/" -> ""; a dot in a folder name does not count.
std::string pathExtension(std::string_view path);
// "/tmp/scratch.tiff" -> "/tmp"; "/tmp/" -> "/"; "/tmp" -> "/"; "/" -> "/"; "scratch" -> "".
std::string stringByDeletingLastPathComponent(std::string_view path);
// "/tmp/a.tar.gz" -> "/tmp/a.tar"; "/tmp/" -> "/tmp"; ".hidden" -> ".hidden"; "/" -> "/".
std::string stringByDeletingPathExtension(std::string_view path);
// Joins with one "/" and drops a trailing slash: ("/tmp/", "x/") -> "/tmp/x"; ("", "x") -> "x".
std::string stringByAppendingPathComponent(std::string_view path, std::string_view component);
// "/tmp/a" + "gz" -> "/tmp/a.gz"; "/tmp/" + "gz" -> "/tmp.gz". Empty when the path is "" or "/" or the
// extension starts with "/" (there is no file name to extend).
std::optional<std::string> stringByAppendingPathExtension(std::string_view path, std::string_view ext);
// "/tmp/scratch" -> {"/", "tmp", "scratch"}; "a//b/" -> {"a", "b", "/"} (a trailing slash shows as a
// last "/" component); "" -> {}.
std::vector<std::string> pathComponents(std::string_view path);

// "~" and "~/x" use $HOME (or the password database when HOME is unset); "~user" and "~user/x" use that
// user's home folder. Any other path, or an unknown user, is answered unchanged.
std::string stringByExpandingTildeInPath(std::string_view path);
// Expands a tilde, drops empty and "." components and a trailing slash, and in absolute paths resolves
// ".." against the component before it (without looking at the disk; "/.." is "/"). Relative paths keep
// their ".." components.
std::string stringByStandardizingPath(std::string_view path);

// The home folder of the current user ($HOME, else the password database), or of the named user.
std::string homeDirectory();
std::optional<std::string> homeDirectoryForUser(const std::string& user);

}  // namespace pal
