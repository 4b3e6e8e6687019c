/*
 * Implements the reads, comparison and text form of a dynamic value held in a variant. Numeric
 * reads convert between bool, integer and double, while the exact reads answer only for the kind
 * asked. kind() is the variant's index cast to the enum, so the alternatives and the Kind
 * constants must stay in the same order; the switches here pair each kind with its std::get on
 * that basis.
 */
#include "pal/foundation/Value.h"

#include <chrono>
#include <cstdio>
#include <sstream>

#include "pal/foundation/Object.h"

namespace pal {

Date Date::now() {
  using namespace std::chrono;
  // A duration in double keeps the fraction of a second: 1500 ms after the epoch gives 1.5.
  return Date{duration<double>(system_clock::now().time_since_epoch()).count()};
}

Value::Value(std::shared_ptr<pal::Object> o) {
  // A null pointer leaves the variant empty, so the kind is Null rather than an Object that
  // description() would dereference.
  if (o) {
    v_ = std::move(o);
  }
}

bool Value::boolValue() const {
  switch (kind()) {
    case Kind::Bool:
      return std::get<bool>(v_);
    case Kind::Integer:
      return std::get<std::int64_t>(v_) != 0;
    case Kind::Double:
      // NaN differs from 0.0 and so reads as true.
      return std::get<double>(v_) != 0.0;
    default:
      return false;
  }
}

std::int64_t Value::intValue() const {
  switch (kind()) {
    case Kind::Bool:
      return std::get<bool>(v_) ? 1 : 0;
    case Kind::Integer:
      return std::get<std::int64_t>(v_);
    case Kind::Double:
      // The cast drops the fraction toward zero: 2.9 gives 2 and -2.9 gives -2.
      return static_cast<std::int64_t>(std::get<double>(v_));
    default:
      return 0;
  }
}

double Value::doubleValue() const {
  switch (kind()) {
    case Kind::Bool:
      return std::get<bool>(v_) ? 1.0 : 0.0;
    case Kind::Integer:
      // Beyond 2^53 not every integer has a double: 9007199254740993 reads as 9007199254740992.
      return static_cast<double>(std::get<std::int64_t>(v_));
    case Kind::Double:
      return std::get<double>(v_);
    default:
      return 0.0;
  }
}

std::optional<bool> Value::asBool() const {
  if (auto* b = std::get_if<bool>(&v_)) {
    return *b;
  }
  return std::nullopt;
}

std::optional<std::int64_t> Value::asInteger() const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) {
    return *i;
  }
  return std::nullopt;
}

std::optional<double> Value::asDouble() const {
  if (auto* d = std::get_if<double>(&v_)) {
    return *d;
  }
  return std::nullopt;
}

std::shared_ptr<pal::Object> Value::asObject() const {
  if (auto* o = std::get_if<std::shared_ptr<pal::Object>>(&v_)) {
    return *o;
  }
  return nullptr;
}

const std::string& Value::stringValue() const {
  // Static, so the returned reference outlives the call. A reference to a held string lasts only
  // while this value lives and keeps that string.
  static const std::string empty;
  if (auto* s = std::get_if<std::string>(&v_)) {
    return *s;
  }
  return empty;
}

const Value& Value::operator[](std::string_view key) const {
  // One shared null lets lookups be chained: v["a"]["b"] is null when "a" is absent, and nothing
  // is inserted.
  static const Value null;
  if (auto* d = asDictionary()) {
    auto it = d->find(key);
    if (it != d->end()) {
      return it->second;
    }
  }
  return null;
}

bool Value::operator==(const Value& other) const {
  // The variant compares the alternatives first, so 1, 1.0 and true are all different. Within
  // doubles, NaN is unequal even to itself.
  return v_ == other.v_;
}

std::string Value::description() const {
  std::ostringstream out;
  switch (kind()) {
    case Kind::Null:
      return "(null)";
    case Kind::Bool:
      return std::get<bool>(v_) ? "true" : "false";
    case Kind::Integer:
      return std::to_string(std::get<std::int64_t>(v_));
    case Kind::Double:
      // The stream's default of six significant digits applies: 3.14159265 prints as 3.14159, so
      // the text cannot restore the number.
      out << std::get<double>(v_);
      return out.str();
    case Kind::String:
      return "\"" + std::get<std::string>(v_) + "\"";
    case Kind::Bytes:
      return "<" + std::to_string(std::get<pal::Bytes>(v_).size()) + " bytes>";
    case Kind::Date:
      out << "@" << std::get<pal::Date>(v_).secondsSince1970;
      return out.str();
    case Kind::Array: {
      out << "(";
      bool first = true;
      for (const auto& v : std::get<pal::Array>(v_)) {
        out << (first ? "" : ", ") << v.description();
        first = false;
      }
      out << ")";
      return out.str();
    }
    case Kind::Dictionary: {
      out << "{";
      bool first = true;
      // The map is sorted by key, so the text does not depend on insertion order: b = 1 added
      // before a = 2 prints "{a = 2; b = 1}".
      for (const auto& [k, v] : std::get<pal::Dictionary>(v_)) {
        out << (first ? "" : "; ") << k << " = " << v.description();
        first = false;
      }
      out << "}";
      return out.str();
    }
    case Kind::Object:
      return std::get<std::shared_ptr<pal::Object>>(v_)->description();
  }
  return {};
}

const char* kindName(Value::Kind kind) {
  switch (kind) {
    case Value::Kind::Null:
      return "null";
    case Value::Kind::Bool:
      return "bool";
    case Value::Kind::Integer:
      return "integer";
    case Value::Kind::Double:
      return "double";
    case Value::Kind::String:
      return "string";
    case Value::Kind::Bytes:
      return "bytes";
    case Value::Kind::Date:
      return "date";
    case Value::Kind::Array:
      return "array";
    case Value::Kind::Dictionary:
      return "dictionary";
    case Value::Kind::Object:
      return "object";
  }
  // Reached only by a number outside the enum. Without a default case, a compiler can warn when a
  // new kind has no name here.
  return "?";
}

}  // namespace pal
