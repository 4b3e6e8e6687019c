#pragma once
// pal::BinaryPropertyList: our reader and writer of the binary property-list format ("bplist00"), in time
// linear in the size of the list. PropertyList uses them for the binary form (keyed archives, where one
// array holds every object); the XML form stays with libplist.
//
// Writing goes through BinaryPropertyListWriter (which says how strings and shared objects are stored).
// Reading: strings come back as they were written (UTF-16 as UTF-8); a list whose shared objects would
// expand to far more values than it holds objects is refused. The reader expects a list that PropertyList's
// structure check has passed (offsets in bounds, no cycles, depth bounded) and checks the bounds of every
// object again.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "pal/foundation/Value.h"

namespace pal {

class BinaryPropertyList {
 public:
  // Empty with `why` set when the value has no property-list form (null, object, NUL in a string or key,
  // a date outside the range libplist can hold, nesting deeper than maxDepth).
  static std::optional<Bytes> write(const Value& value, int maxDepth, std::string& why);
  // Why the list is unsound, or empty when it is sound: offsets and counts in bounds, no cycles, nesting
  // at most maxDepth deep, no NUL in a string (libplist aborts on one). Linear in the size of the list.
  static std::string checkStructure(std::span<const std::uint8_t> data, int maxDepth);
  // Empty with `why` set when the bytes are not a sound binary property list.
  static std::optional<Value> read(std::span<const std::uint8_t> data, int maxDepth, std::string& why);
};

}  // namespace pal
