#pragma once
// JSON to and from pal::Value for the HTTP layer: reply bodies become dictionaries, arrays, texts, numbers
// and booleans (JSON null becomes a null value); request parameters become a JSON body.

#include <optional>
#include <string>
#include <string_view>

#include "pal/foundation/Error.h"
#include "pal/foundation/Value.h"

namespace MZRJSONSerialization {

// Domain and code of a parser failure (the parser's own error).
inline constexpr char kErrorDomain[] = "NSCocoaErrorDomain";
inline constexpr std::int64_t kReadCorruptError = 3840;
inline constexpr std::int64_t kWriteInvalidError = 3852;

// Parses the text; empty with the error set (code 3840, the parser's message under
// NSLocalizedDescription) when it is not valid JSON.
std::optional<pal::Value> JSONObjectWithText(std::string_view text, pal::Ref<pal::Error>* error);

// The compact JSON text of the value; empty with the error set (code 3852) for a value that has no JSON
// form (bytes, dates, objects, a number that is not finite).
std::optional<std::string> dataWithJSONObject(const pal::Value& value, pal::Ref<pal::Error>* error);

}  // namespace MZRJSONSerialization
