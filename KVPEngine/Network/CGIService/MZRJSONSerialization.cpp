/*
 * Converts between JSON text and pal::Value, with an nlohmann::json tree as the middle form.
 * Reading parses under a depth limit and then walks the tree with toValue; writing builds the tree
 * with toJSON and then dumps it. Both walks recurse once per nesting level, and on the reading
 * side the limit bounds that recursion. Failures come back as an empty optional, with the reason
 * stored through setJSONError.
 */
#include "KVPEngine/Network/CGIService/MZRJSONSerialization.h"

#include <cmath>

#include <nlohmann/json.hpp>

namespace MZRJSONSerialization {

namespace {

// The parser limits nesting itself only by the stack; replies come from the network, so refuse deep ones.
constexpr int kMaxDepth = 512;

pal::Value toValue(const nlohmann::json& json) {
  switch (json.type()) {
    case nlohmann::json::value_t::object: {
      pal::Dictionary dictionary;
      for (const auto& [key, member] : json.items()) {
        dictionary[key] = toValue(member);
      }
      return dictionary;
    }
    case nlohmann::json::value_t::array: {
      pal::Array array;
      array.reserve(json.size());
      for (const auto& element : json) {
        array.push_back(toValue(element));
      }
      return array;
    }
    case nlohmann::json::value_t::string:
      return json.get<std::string>();
    case nlohmann::json::value_t::boolean:
      return json.get<bool>();
    case nlohmann::json::value_t::number_integer:
      return json.get<std::int64_t>();
    // The parser gives non-negative integers this type, so 42 comes through here and becomes the
    // Integer 42. 9223372036854775808 is one above INT64_MAX and becomes a Double, which can cost
    // low digits.
    case nlohmann::json::value_t::number_unsigned: {
      auto number = json.get<std::uint64_t>();
      return number <= static_cast<std::uint64_t>(INT64_MAX) ? pal::Value(static_cast<std::int64_t>(number))
                                                             : pal::Value(static_cast<double>(number));
    }
    case nlohmann::json::value_t::number_float:
      return json.get<double>();
    default:
      return {};
  }
}

// One value without a JSON form fails the whole conversion; out may then be partly filled and must
// be dropped.
bool toJSON(const pal::Value& value, nlohmann::json& out) {
  switch (value.kind()) {
    case pal::Value::Kind::Null:
      out = nullptr;
      return true;
    case pal::Value::Kind::Bool:
      out = value.boolValue();
      return true;
    case pal::Value::Kind::Integer:
      out = value.intValue();
      return true;
    case pal::Value::Kind::Double:
      // JSON has no NaN or infinity, and the library would silently write null for them.
      if (!std::isfinite(value.doubleValue())) {
        return false;
      }
      out = value.doubleValue();
      return true;
    case pal::Value::Kind::String:
      out = value.stringValue();
      return true;
    case pal::Value::Kind::Array: {
      // Set first so that an empty array is written as [] and not as the null of an untouched json
      // value.
      out = nlohmann::json::array();
      for (const pal::Value& element : *value.asArray()) {
        nlohmann::json item;
        if (!toJSON(element, item)) {
          return false;
        }
        out.push_back(std::move(item));
      }
      return true;
    }
    case pal::Value::Kind::Dictionary: {
      out = nlohmann::json::object();
      for (const auto& [key, member] : *value.asDictionary()) {
        nlohmann::json item;
        if (!toJSON(member, item)) {
          return false;
        }
        out[key] = std::move(item);
      }
      return true;
    }
    default:
      return false;
  }
}

void setJSONError(pal::Ref<pal::Error>* error, std::int64_t code, const std::string& message) {
  if (error) {
    *error = pal::Error::make(kErrorDomain, code, {{pal::kErrorLocalizedDescriptionKey, message}});
  }
}

}  // namespace

std::optional<pal::Value> JSONObjectWithText(std::string_view text, pal::Ref<pal::Error>* error) {
  int depth = 0;
  bool tooDeep = false;
  nlohmann::json::parser_callback_t limitDepth = [&](int level, nlohmann::json::parse_event_t event,
                                                     nlohmann::json&) {
    if (event == nlohmann::json::parse_event_t::object_start ||
        event == nlohmann::json::parse_event_t::array_start) {
      depth = level;
      // The outermost container arrives at level 0, so level 512, the 513th container deep, still
      // passes and level 513 is refused.
      if (depth > kMaxDepth) {
        tooDeep = true;
      }
    }
    return !tooDeep;
  };
  nlohmann::json json = nlohmann::json::parse(text, limitDepth, /*allow_exceptions=*/false);
  // Tested before is_discarded(), because a tree refused for its depth can be discarded too, and
  // the second parse below has no limit.
  if (tooDeep) {
    setJSONError(error, kReadCorruptError, "JSON nested too deeply");
    return std::nullopt;
  }
  if (json.is_discarded()) {
    // Parse again with exceptions only to learn the parser's message.
    try {
      [[maybe_unused]] nlohmann::json reparsed = nlohmann::json::parse(text);
      setJSONError(error, kReadCorruptError, "invalid JSON");
    } catch (const nlohmann::json::exception& e) {
      setJSONError(error, kReadCorruptError, e.what());
    }
    return std::nullopt;
  }
  // The text null gives an optional holding a null value, which differs from the empty optional of
  // a failure.
  return toValue(json);
}

std::optional<std::string> dataWithJSONObject(const pal::Value& value, pal::Ref<pal::Error>* error) {
  nlohmann::json json;
  if (!toJSON(value, json)) {
    setJSONError(error, kWriteInvalidError, "value has no JSON form");
    return std::nullopt;
  }
  // -1 gives compact text, false leaves non-ASCII characters as UTF-8, and replace writes U+FFFD
  // for invalid UTF-8 where the default handler would throw.
  return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace MZRJSONSerialization
