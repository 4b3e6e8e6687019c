/*
 * Encodes values as a head followed by a big-endian or raw payload, appended to a shared writer.
 * Integers pass down through the narrower overloads until one no longer fits, so the stored type
 * depends on the value and not on the declared type. Structures write their own fields back
 * through this stream between a begin and an end head, and callers must supply tags in ascending
 * order for the reader to find them.
 */
#include "KivoPlayerMac/crashreporter/common/network/ZweOutputStream.h"

#include <limits>

#include "KivoPlayerMac/crashreporter/common/network/ZweDecodeException.h"
#include "pal/foundation/StringUtils.h"

namespace analyticskel {

// Width must be at most 8. For 300 in two bytes, the shifts by 8 and 0 give 01 2C.
void ZweOutputStream::writeBigEndian(std::uint64_t value, std::size_t width) {
  std::uint8_t bytes[8];
  for (std::size_t i = 0; i < width; ++i) {
    bytes[i] = static_cast<std::uint8_t>(value >> (8 * (width - 1 - i)));
  }
  writer_.writeBuf(bytes, width);
}

void ZweOutputStream::write(bool value, std::uint8_t tag) {
  write(static_cast<std::int8_t>(value ? 1 : 0), tag);
}

void ZweOutputStream::write(std::int8_t value, std::uint8_t tag) {
  // Zero is carried by the head alone, so with tag 2 it takes the single byte 0x2C.
  if (value == 0) {
    DataHead::writeTo(writer_, DataHead::eZeroTag, tag);
    return;
  }
  DataHead::writeTo(writer_, DataHead::eChar, tag);
  writeBigEndian(static_cast<std::uint8_t>(value), 1);
}

void ZweOutputStream::write(std::int16_t value, std::uint8_t tag) {
  if (value >= std::numeric_limits<std::int8_t>::min() && value <= std::numeric_limits<std::int8_t>::max()) {
    write(static_cast<std::int8_t>(value), tag);
    return;
  }
  DataHead::writeTo(writer_, DataHead::eShort, tag);
  writeBigEndian(static_cast<std::uint16_t>(value), 2);
}

void ZweOutputStream::write(std::int32_t value, std::uint8_t tag) {
  // The value 300 fits a Short but not a Char, so with tag 1 it becomes 11 01 2C: three bytes
  // where an Int32 would take five.
  if (value >= std::numeric_limits<std::int16_t>::min() &&
      value <= std::numeric_limits<std::int16_t>::max()) {
    write(static_cast<std::int16_t>(value), tag);
    return;
  }
  DataHead::writeTo(writer_, DataHead::eInt32, tag);
  writeBigEndian(static_cast<std::uint32_t>(value), 4);
}

void ZweOutputStream::write(std::int64_t value, std::uint8_t tag) {
  if (value >= std::numeric_limits<std::int32_t>::min() &&
      value <= std::numeric_limits<std::int32_t>::max()) {
    write(static_cast<std::int32_t>(value), tag);
    return;
  }
  DataHead::writeTo(writer_, DataHead::eInt64, tag);
  writeBigEndian(static_cast<std::uint64_t>(value), 8);
}

void ZweOutputStream::write(std::string_view value, std::uint8_t tag) {
  // Tested before any head is written, so a refused string adds nothing to the buffer.
  if (value.size() > kMaxStringLength) {
    throw ZweDecodeException(
        pal::format("invalid string size, tag: %d, size: %u", tag, static_cast<unsigned>(value.size())));
  }
  // A single length byte reaches 255; a string of 256 bytes is the first to need the four-byte
  // form.
  if (value.size() < 256) {
    DataHead::writeTo(writer_, DataHead::eString1, tag);
    writeBigEndian(value.size(), 1);
  } else {
    DataHead::writeTo(writer_, DataHead::eString4, tag);
    writeBigEndian(value.size(), 4);
  }
  writer_.writeBuf(value.data(), value.size());
}

void ZweOutputStream::write(const std::vector<std::uint8_t>& bytes, std::uint8_t tag) {
  DataHead::writeTo(writer_, DataHead::eSimpleList, tag);
  // One head describes all the elements, so the bytes follow raw. With tag 7, the bytes 01 02
  // become 7D 00 00 02 01 02: list head, element head, length field, data.
  DataHead::writeTo(writer_, DataHead::eChar, 0);
  write(static_cast<std::int64_t>(bytes.size()), 0);
  writer_.writeBuf(bytes.data(), bytes.size());
}

void ZweOutputStream::write(const ZweStructBase& value, std::uint8_t tag) {
  DataHead::writeTo(writer_, DataHead::eStructBegin, tag);
  value.writeTo(*this);
  // The reader recognises the end by its type, whatever tags came before, so tag 0 here does not
  // break the ascending order.
  DataHead::writeTo(writer_, DataHead::eStructEnd, 0);
}

}  // namespace analyticskel
