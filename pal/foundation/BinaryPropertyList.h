#pragma once
// pal::BinaryPropertyList: our reader and writer of the binary property-list format ("bplist00"), in time
// linear in the size of the list. PropertyList uses them for the binary form (keyed archives, where one
// array holds every object); the XML form stays with libplist.
//
// Writing: strings, integers, reals, booleans and references are stored once and shared; a string that is
// valid UTF-8 and not ASCII is stored as UTF-16, any other string as its bytes. Reading: strings come
// back as they were written (UTF-16 as UTF-8); a list whose shared objects would expand to far more values
// than it holds objects is refused. The reader expects a list that PropertyList's structure check has
// passed (offsets in bounds, no cycles, depth bounded) and checks the bounds of every object again.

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
  // Empty with `why` set when the bytes are not a sound binary property list.
  static std::optional<Value> read(std::span<const std::uint8_t> data, int maxDepth, std::string& why);
};

}  // namespace pal
