#pragma once
// Query texts to and from dictionaries ("a=1&b=2"), for the query strings of pages and requests the
// program builds. Keys and values are percent-escaped on the way out and unescaped on the way in, so a
// value holding "&", "=" or "#" keeps its place in the query.

#include <optional>
#include <string>
#include <string_view>

#include "pal/foundation/Value.h"

namespace UrlParameter {

// Every entry as "key=value", joined by "&", in the dictionary's key order; "" for an empty dictionary.
// Values are written as their plain text (strings as they are, numbers as digits, booleans as 1 or 0);
// both keys and values are percent-escaped except for unreserved characters and "/" and "?".
std::string stringValueForUrlQuery(const pal::Dictionary& dictionary);

// Nothing for an empty text. Otherwise the text is split at "&"; each part with a "=" gives key = the
// text before its first "=", value = the text after it, both percent-unescaped (a part whose escapes are
// invalid is kept as written); parts without "=" are skipped and a later key wins.
std::optional<pal::Dictionary> dictionaryFromUrlQueryString(std::string_view text);

}  // namespace UrlParameter
