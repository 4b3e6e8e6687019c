#pragma once
// analyticskel::DataHead: the one- or two-byte head that opens every field of the tagged encoding
// (tag and wire type), and the wire type codes.

#include <cstddef>
#include <cstdint>

namespace analyticskel {

class BufferReader;
class BufferWriter;

class DataHead {
 public:
  enum Type : std::uint8_t {
    eChar = 0,
    eShort = 1,
    eInt32 = 2,
    eInt64 = 3,
    eFloat = 4,
    eDouble = 5,
    eString1 = 6,
    eString4 = 7,
    eMap = 8,
    eList = 9,
    eStructBegin = 10,
    eStructEnd = 11,
    eZeroTag = 12,
    eSimpleList = 13,
  };

  std::uint8_t type = 0;
  std::uint8_t tag = 0;
  std::size_t length = 0;  // bytes of the head itself: 1 or 2

  // Appends a head: one byte for tags 0 to 14, else 0xF0 + type and the tag.
  static void writeTo(BufferWriter& writer, std::uint8_t type, std::uint8_t tag);
  // Reads the head at the reader's cursor without moving it.
  static DataHead peekFrom(const BufferReader& reader);
};

}  // namespace analyticskel
