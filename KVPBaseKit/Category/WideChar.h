#pragma once
// Text to and from the zero-terminated UTF-32 wide text that the playback engine takes and gives.

#include <optional>
#include <string>
#include <string_view>

namespace WideChar {

// The text of a zero-terminated wide text, read up to the first zero unit; "" for a null pointer.
// Units that are not Unicode scalar values become U+FFFD.
std::string stringWithWcharString(const char32_t* text);

// The text as wide text, one unit per character (also outside the basic multilingual plane); c_str()
// gives it with the zero unit after the last one. Nothing when the text is not well-formed UTF-8.
std::optional<std::u32string> wcharString(std::string_view text);
// As above; a null pointer (no text) gives nothing.
std::optional<std::u32string> wcharString(const char* text);

}  // namespace WideChar
