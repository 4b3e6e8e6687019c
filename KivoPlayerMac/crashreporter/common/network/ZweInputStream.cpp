/*
 * Decodes tagged fields from a byte range by looking for a tag, consuming its head and then
 * reading the payload that the head's type calls for. Lookup moves only forward, so callers must
 * ask for tags in ascending order within a structure. Fields nobody asked for are skipped by type,
 * which needs no knowledge of their meaning. Nested values share one cursor and one depth counter,
 * so recursion stays bounded across reading and skipping alike.
 */
#include "KivoPlayerMac/crashreporter/common/network/ZweInputStream.h"

#include <cstdio>

#include "KivoPlayerMac/crashreporter/common/network/ZweDecodeException.h"
#include "pal/foundation/StringUtils.h"

namespace analyticskel {

// Counts one nesting level for as long as the guard lives, including when an exception unwinds. At
// the limit it throws before incrementing; the destructor of a guard that failed to construct does
// not run, so the count stays balanced.
ZweInputStream::DepthGuard::DepthGuard(ZweInputStream& stream) : stream_(stream) {
  if (stream_.depth_ >= kMaxDepth) {
    throw ZweDecodeException(pal::format("nesting too deep, depth limit: %d.", kMaxDepth));
  }
  ++stream_.depth_;
}

// Leaves the cursor on the first payload byte. The head is peeked before the skip, so a truncated
// head throws without moving the cursor.
DataHead ZweInputStream::consumeHead() {
  const DataHead head = DataHead::peekFrom(reader_);
  reader_.skip(head.length);
  return head;
}

// Width must be at most 8, the size of the local array. The bytes 01 2C give 1 * 256 + 44 = 300;
// the result is unsigned, and callers cast it to the signed type of that width to restore the
// sign.
std::uint64_t ZweInputStream::readBigEndian(std::size_t width) {
  std::uint8_t bytes[8];
  reader_.readBuf(bytes, width);
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    value = (value << 8) | bytes[i];
  }
  return value;
}

// The format must take the tag first and the type second.
void ZweInputStream::throwMismatch(const char* format, std::uint8_t tag, std::uint8_t type) {
  throw ZweDecodeException(pal::format(format, tag, type));
}

void ZweInputStream::throwInvalidMap(std::uint8_t tag, std::int32_t count) {
  throw ZweDecodeException(pal::format("invalid map, tag: %d, size: %d", tag, count));
}

// Since skipToTag answers false on damaged input too, a truncated buffer shows up here as an
// absent field: a required read reports it missing, an optional one returns quietly.
bool ZweInputStream::findField(std::uint8_t tag, bool required, const char* missingFormat) {
  if (skipToTag(tag)) {
    return true;
  }
  if (required) {
    throw ZweDecodeException(pal::format(missingFormat, tag));
  }
  return false;
}

bool ZweInputStream::skipToTag(std::uint8_t tag) {
  try {
    while (true) {
      const DataHead head = DataHead::peekFrom(reader_);
      // Looking for tag 3 among tags 1 and 4 skips 1 and stops at 4 with false, leaving the cursor
      // there for a later read of 4. The struct end is tested by type because the writer gives it
      // tag 0, which would otherwise match a search for tag 0.
      if (head.tag >= tag || head.type == DataHead::eStructEnd) {
        return head.tag == tag && head.type != DataHead::eStructEnd;
      }
      reader_.skip(head.length);
      skipField(head.type);
    }
  } catch (const ZweDecodeException& e) {
    // A decoding fault during the search becomes "not found". Fields skipped before the fault stay
    // skipped.
    std::printf("WARN: skipToTag '%d' occur a ZweDecodeException[%s]. \n", tag, e.what());
    std::fflush(stdout);
    return false;
  }
}

// Accepts any integer encoding up to widestType, because the writer stores a number in the
// narrowest form that holds it. An Int32 field holding 5 therefore arrives as a Char.
template <class T>
void ZweInputStream::readInteger(T& value,
                                 std::uint8_t tag,
                                 bool required,
                                 std::uint8_t widestType,
                                 const char* mismatch,
                                 const char* missingFormat) {
  if (!findField(tag, required, missingFormat)) {
    return;
  }
  const DataHead head = consumeHead();
  // Must come before the width test: the zero code, 12, is above every integer code and would be
  // rejected as a mismatch.
  if (head.type == DataHead::eZeroTag) {
    value = 0;
    return;
  }
  // Relies on the codes Char, Short, Int32 and Int64 rising with width. Since nothing above Int64
  // passes, the default case below can only be Int64.
  if (head.type > widestType) {
    throwMismatch(mismatch, tag, head.type);
  }
  switch (head.type) {
    case DataHead::eChar:
      // The cast to the signed type of the stored width comes first, so that 0xFF widens to -1 and
      // not to 255.
      value = static_cast<std::int8_t>(readBigEndian(1));
      break;
    case DataHead::eShort:
      value = static_cast<T>(static_cast<std::int16_t>(readBigEndian(2)));
      break;
    case DataHead::eInt32:
      value = static_cast<T>(static_cast<std::int32_t>(readBigEndian(4)));
      break;
    default:
      value = static_cast<T>(static_cast<std::int64_t>(readBigEndian(8)));
      break;
  }
}

void ZweInputStream::read(bool& value, std::uint8_t tag, bool required) {
  // Starting from the current value keeps it unchanged when an optional field is absent.
  std::int8_t byte = value ? 1 : 0;
  read(byte, tag, required);
  value = byte != 0;
}

void ZweInputStream::read(std::int8_t& value, std::uint8_t tag, bool required) {
  readInteger(value, tag, required, DataHead::eChar, "read 'Char' type mismatch, tag: %d, get type: %d.",
              "require field not exist, tag: %d.");
}

void ZweInputStream::read(std::int16_t& value, std::uint8_t tag, bool required) {
  readInteger(value, tag, required, DataHead::eShort, "read 'Short' type mismatch, tag: %d, get type: %d.",
              "require field not exist, tag: %d");
}

void ZweInputStream::read(std::int32_t& value, std::uint8_t tag, bool required) {
  readInteger(value, tag, required, DataHead::eInt32, "read 'Int32' type mismatch, tag: %d, get type: %d.",
              "require field not exist, tag: %d");
}

void ZweInputStream::read(std::int64_t& value, std::uint8_t tag, bool required) {
  readInteger(value, tag, required, DataHead::eInt64, "read 'Int64' type mismatch, tag: %d, get type: %d.",
              "require field not exist, tag: %d");
}

void ZweInputStream::read(std::string& value, std::uint8_t tag, bool required) {
  if (!findField(tag, required)) {
    return;
  }
  const DataHead head = consumeHead();
  std::uint32_t length = 0;
  if (head.type == DataHead::eString1) {
    length = static_cast<std::uint32_t>(readBigEndian(1));
  } else if (head.type == DataHead::eString4) {
    length = static_cast<std::uint32_t>(readBigEndian(4));
    // Only the four-byte form can exceed the limit, since the one-byte form ends at 255.
    if (length > kMaxStringLength) {
      throw ZweDecodeException(
          pal::format("invalid string size, tag: %d, size: %d", tag, static_cast<std::int32_t>(length)));
    }
  } else {
    throwMismatch("read 'string' type mismatch, tag: %d, get type: %d.", tag, head.type);
  }
  // Checked before assign, so a false length cannot cause a large allocation or a read past the
  // end.
  reader_.requireReadable(length);
  value.assign(reinterpret_cast<const char*>(reader_.current()), length);
  reader_.skip(length);
}

// Accepts two encodings: a simple list, whose bytes lie together after one element head and a
// length, and a general list, where each byte is a field of its own with tag 0.
void ZweInputStream::read(std::vector<std::uint8_t>& bytes, std::uint8_t tag, bool required) {
  if (!findField(tag, required)) {
    return;
  }
  const DataHead head = consumeHead();
  if (head.type == DataHead::eSimpleList) {
    const DataHead element = consumeHead();
    if (element.type != DataHead::eChar) {
      throw ZweDecodeException(
          pal::format("type mismatch, tag: %d, type: %d, %d", tag, head.type, element.type));
    }
    std::int32_t length = 0;
    // The length is itself an integer field with tag 0, so it may arrive as a zero head, Char,
    // Short or Int32.
    read(length, 0, true);
    if (length < 0) {
      throw ZweDecodeException(
          pal::format("invalid size, tag: %d, type: %d, %d, size: %d", tag, head.type, element.type, length));
    }
    reader_.requireReadable(static_cast<std::size_t>(length));
    bytes.assign(reader_.current(), reader_.current() + length);
    reader_.skip(static_cast<std::size_t>(length));
  } else if (head.type == DataHead::eList) {
    std::int32_t count = 0;
    read(count, 0, true);
    if (count < 0) {
      throw ZweDecodeException(
          pal::format("invalid size, tag: %d, type: %d, size: %d", tag, head.type, count));
    }
    // Each element is at least one head byte.
    reader_.requireReadable(static_cast<std::size_t>(count));
    DepthGuard guard(*this);
    bytes.resize(static_cast<std::size_t>(count));
    for (auto& byte : bytes) {
      std::int8_t element = 0;
      // Reading through the Char overload also accepts the zero head, which carries no payload
      // byte.
      read(element, 0, true);
      byte = static_cast<std::uint8_t>(element);
    }
  } else {
    throwMismatch("type mismatch, tag: %d, type: %d", tag, head.type);
  }
}

void ZweInputStream::read(ZweStructBase& value, std::uint8_t tag, bool required) {
  if (!findField(tag, required)) {
    return;
  }
  const DataHead head = consumeHead();
  if (head.type != DataHead::eStructBegin) {
    throwMismatch("read 'struct' type mismatch, tag: %d, get type: %d.", tag, head.type);
  }
  DepthGuard guard(*this);
  value.readFrom(*this);
  // Passes over fields that readFrom did not ask for, and the end head, so the cursor stands at
  // the field after the structure. Without it the enclosing search would stop at this structure's
  // end.
  skipToStructEnd();
}

void ZweInputStream::skipField() {
  const DataHead head = consumeHead();
  skipField(head.type);
}

// The type alone decides how far to move, so unknown tags can be passed over. A wrong distance
// would make payload bytes be taken for the next head.
void ZweInputStream::skipField(std::uint8_t type) {
  switch (type) {
    case DataHead::eChar:
      reader_.skip(1);
      break;
    case DataHead::eShort:
      reader_.skip(2);
      break;
    case DataHead::eInt32:
    case DataHead::eFloat:
      reader_.skip(4);
      break;
    case DataHead::eInt64:
    case DataHead::eDouble:
      reader_.skip(8);
      break;
    case DataHead::eString1:
      // The length byte is consumed before the skip, so only the text remains to be passed over.
      reader_.skip(readBigEndian(1));
      break;
    case DataHead::eString4:
      reader_.skip(readBigEndian(4));
      break;
    case DataHead::eMap:
    case DataHead::eList: {
      std::int32_t count = 0;
      read(count, 0, true);
      DepthGuard guard(*this);
      // A map holds a key and a value per entry, and the product needs 64 bits: 1,500,000,000
      // entries make 3,000,000,000 fields. Each pass consumes at least one head byte, so an
      // inflated count ends in an overflow exception.
      const std::int64_t fields = type == DataHead::eMap ? 2 * static_cast<std::int64_t>(count) : count;
      for (std::int64_t i = 0; i < fields; ++i) {
        skipField();
      }
      break;
    }
    case DataHead::eStructBegin: {
      DepthGuard guard(*this);
      skipToStructEnd();
      break;
    }
    // Neither type has a payload; the head was the whole field.
    case DataHead::eStructEnd:
    case DataHead::eZeroTag:
      break;
    case DataHead::eSimpleList: {
      const DataHead element = consumeHead();
      if (element.type != DataHead::eChar) {
        throw ZweDecodeException(pal::format("skipField with invalid type, type value: %d, %d.",
                                             DataHead::eSimpleList, element.type));
      }
      std::int32_t length = 0;
      read(length, 0, true);
      if (length < 0) {
        // A negative length would move the cursor backwards; treat it as running off the buffer.
        reader_.skip(reader_.remaining() + 1);
      }
      reader_.skip(static_cast<std::size_t>(length));
      break;
    }
    default:
      throw ZweDecodeException(pal::format("skipField with invalid type, type value:%d.", type));
  }
}

void ZweInputStream::skipToStructEnd() {
  while (true) {
    const DataHead head = consumeHead();
    // A nested structure is consumed here together with its own end head, so an end seen by this
    // loop belongs to the current level. Skipping the end head itself moves nothing.
    skipField(head.type);
    if (head.type == DataHead::eStructEnd) {
      return;
    }
  }
}

}  // namespace analyticskel
