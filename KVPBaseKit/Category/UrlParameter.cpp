/*
 * Turns a dictionary into query text and back, with pal::queryString and pal::queryItems doing the
 * escaping and splitting. Types do not survive the round trip: the integer 5 goes out as "5" and
 * comes back as a string.
 */
#include "KVPBaseKit/Category/UrlParameter.h"

#include <charconv>

#include "pal/foundation/URL.h"

namespace UrlParameter {

namespace {

// The text a value shows in a query: what formatting it with "%@" would give.
std::string plainText(const pal::Value& value) {
  switch (value.kind()) {
    case pal::Value::Kind::String:
      return value.stringValue();
    case pal::Value::Kind::Bool:
      return value.boolValue() ? "1" : "0";
    case pal::Value::Kind::Integer:
      return std::to_string(value.intValue());
    case pal::Value::Kind::Double: {
      // to_chars gives the shortest digits that read back as the same double, in any locale, so
      // 0.1 becomes "0.1"; 64 characters are more than that form needs.
      char buffer[64];
      const auto result = std::to_chars(buffer, buffer + sizeof buffer, value.doubleValue());
      return std::string(buffer, result.ptr);
    }
    default:
      return value.description();
  }
}

}  // namespace

std::string stringValueForUrlQuery(const pal::Dictionary& dictionary) {
  pal::QueryItems items;
  items.reserve(dictionary.size());
  for (const auto& [key, value] : dictionary) {
    items.emplace_back(key, plainText(value));
  }
  return pal::queryString(items, pal::QueryEncoding::PercentEscaped);
}

std::optional<pal::Dictionary> dictionaryFromUrlQueryString(std::string_view text) {
  if (text.empty()) {
    return std::nullopt;
  }
  pal::Dictionary dictionary;
  for (auto& [key, value] : pal::queryItems(text, pal::QueryEncoding::PercentEscaped)) {
    // Assignment lets a repeated key replace the earlier value: "a=1&a=2" leaves "2".
    dictionary[key] = pal::Value(std::move(value));
  }
  return dictionary;
}

}  // namespace UrlParameter
