#pragma once
// pal::PropertyList: converts pal::Value to and from property lists: XML through libplist, binary through
// our own linear-time BinaryPropertyList.
// Booleans, integers and reals stay distinct kinds; dates and data keep their kinds too.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "pal/foundation/Error.h"
#include "pal/foundation/Value.h"

namespace pal {

enum class PropertyListFormat { Xml, Binary };

// Codes in kCocoaErrorDomain.
inline constexpr std::int64_t kPropertyListReadCorruptError = 3840;
inline constexpr std::int64_t kPropertyListWriteInvalidError = 3852;

// Conventions:
// - A keyed-archive reference (a binary UID) reads as the dictionary {"CF$UID": <integer>}, as XML
//   spells it; a dictionary with that single integer entry is written back as a UID.
// - Null and object values have no property-list form: writing them is an error.
// - Integers are 64-bit signed; an unsigned 64-bit value above INT64_MAX in a file reads as its
//   two's-complement int64.
// - Dates are held by libplist as whole seconds (int32) since 2001-01-01 plus microseconds, so a
//   date outside 1933..2069 is refused on write and precision is one microsecond (XML keeps seconds).
// - Nesting deeper than kMaxDepth is refused on read and on write: the parser and its tree would
//   otherwise recurse without bound.
class PropertyList {
 public:
  static constexpr int kMaxDepth = 512;
  static constexpr const char* kUIDKey = "CF$UID";

  // Reads XML or binary (detected from the bytes). Empty on failure, with the error set.
  static std::optional<Value> read(std::span<const std::uint8_t> data,
                                   Ref<Error>* error = nullptr,
                                   PropertyListFormat* format = nullptr);
  static std::optional<Value> readFile(const std::filesystem::path& path,
                                       Ref<Error>* error = nullptr,
                                       PropertyListFormat* format = nullptr);

  static std::optional<Bytes> write(const Value& value,
                                    PropertyListFormat format,
                                    Ref<Error>* error = nullptr);
  // Written to a temporary file and renamed into place (FileUtils::writeFileAtomically).
  static bool writeFile(const std::filesystem::path& path,
                        const Value& value,
                        PropertyListFormat format,
                        Ref<Error>* error = nullptr);

  // True when the value (and everything inside it) has a property-list form.
  static bool isPropertyListValue(const Value& value);

  // A reference value as archives store it: {"CF$UID": uid}.
  static Value uid(std::uint64_t uid);
  // The uid when the value is such a reference.
  static std::optional<std::uint64_t> asUID(const Value& value);
};

}  // namespace pal
