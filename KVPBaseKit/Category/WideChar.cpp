/*
 * Converts between UTF-8 and UTF-32 text, refusing malformed UTF-8 instead of repairing it.
 */
#include "KVPBaseKit/Category/WideChar.h"

#include "pal/foundation/StringUtils.h"

namespace WideChar {

std::string stringWithWcharString(const char32_t* text) {
  return pal::utf8FromWideText(text);
}

std::optional<std::u32string> wcharString(std::string_view text) {
  if (!pal::isValidUtf8(text)) {
    return std::nullopt;
  }
  return pal::utf32FromUtf8(text);
}

std::optional<std::u32string> wcharString(const char* text) {
  if (!text) {
    return std::nullopt;
  }
  // The explicit string_view picks the other overload; passing the pointer itself would recurse
  // without end.
  return wcharString(std::string_view(text));
}

}  // namespace WideChar
