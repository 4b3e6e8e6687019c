#pragma once
// pal::Value: the dynamic value that crosses the bus, archives, preferences and forms.
// Booleans, integers and doubles stay distinct kinds: a payload of true is never the integer 1.

#include <compare>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace pal {

class Object;
class Value;

using Bytes = std::vector<std::uint8_t>;
using Array = std::vector<Value>;
using Dictionary = std::map<std::string, Value, std::less<>>;

// A point in time, as seconds since 1970-01-01 00:00:00 UTC.
struct Date {
  double secondsSince1970 = 0;
  static Date now();
  auto operator<=>(const Date&) const = default;
};

class Value {
 public:
  enum class Kind { Null, Bool, Integer, Double, String, Bytes, Date, Array, Dictionary, Object };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(int i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(long long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(unsigned long long i) : v_(static_cast<std::int64_t>(i)) {}
  Value(double d) : v_(d) {}
  Value(float f) : v_(static_cast<double>(f)) {}
  Value(const char* s) : v_(std::string(s ? s : "")) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(std::string_view s) : v_(std::string(s)) {}
  Value(pal::Bytes b) : v_(std::move(b)) {}
  Value(pal::Date d) : v_(d) {}
  Value(pal::Array a) : v_(std::move(a)) {}
  Value(pal::Dictionary d) : v_(std::move(d)) {}
  Value(std::shared_ptr<pal::Object> o);
  template <class T>
    requires std::is_base_of_v<pal::Object, T>
  Value(std::shared_ptr<T> o) : Value(std::static_pointer_cast<pal::Object>(std::move(o))) {}

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool isNull() const { return kind() == Kind::Null; }
  bool isBool() const { return kind() == Kind::Bool; }
  bool isInteger() const { return kind() == Kind::Integer; }
  bool isDouble() const { return kind() == Kind::Double; }
  bool isNumber() const { return isBool() || isInteger() || isDouble(); }
  bool isString() const { return kind() == Kind::String; }
  bool isBytes() const { return kind() == Kind::Bytes; }
  bool isDate() const { return kind() == Kind::Date; }
  bool isArray() const { return kind() == Kind::Array; }
  bool isDictionary() const { return kind() == Kind::Dictionary; }
  bool isObject() const { return kind() == Kind::Object; }

  // Numeric reads convert between the number kinds (as a boxed number does) and answer 0 otherwise.
  bool boolValue() const;
  std::int64_t intValue() const;
  double doubleValue() const;

  // Exact reads: empty when the value is of another kind.
  std::optional<bool> asBool() const;
  std::optional<std::int64_t> asInteger() const;
  std::optional<double> asDouble() const;
  const std::string* asString() const { return std::get_if<std::string>(&v_); }
  const pal::Bytes* asBytes() const { return std::get_if<pal::Bytes>(&v_); }
  const pal::Date* asDate() const { return std::get_if<pal::Date>(&v_); }
  const pal::Array* asArray() const { return std::get_if<pal::Array>(&v_); }
  pal::Array* asArray() { return std::get_if<pal::Array>(&v_); }
  const pal::Dictionary* asDictionary() const { return std::get_if<pal::Dictionary>(&v_); }
  pal::Dictionary* asDictionary() { return std::get_if<pal::Dictionary>(&v_); }
  std::shared_ptr<pal::Object> asObject() const;
  template <class T>
  std::shared_ptr<T> asObject() const {
    return std::dynamic_pointer_cast<T>(asObject());
  }

  // The string, or "" for any other kind.
  const std::string& stringValue() const;

  // Dictionary lookup: null when this is not a dictionary or the key is absent.
  const Value& operator[](std::string_view key) const;

  // Kinds and contents must match; objects compare by identity.
  bool operator==(const Value& other) const;

  // A readable form for logs and test failures.
  std::string description() const;

 private:
  std::variant<std::monostate,
               bool,
               std::int64_t,
               double,
               std::string,
               pal::Bytes,
               pal::Date,
               pal::Array,
               pal::Dictionary,
               std::shared_ptr<pal::Object>>
      v_;
};

const char* kindName(Value::Kind kind);

}  // namespace pal
