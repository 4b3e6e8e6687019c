/*
 * Serves reads from a borrowed byte range through a single cursor. Reading, peeking and skipping
 * compare their size with remaining() before touching memory or moving, so a call that throws
 * leaves the cursor where it was.
 */
#include "KivoPlayerMac/crashreporter/common/network/BufferReader.h"

#include <cstring>

#include "KivoPlayerMac/crashreporter/common/network/ZweDecodeException.h"
#include "pal/foundation/StringUtils.h"

namespace analyticskel {

void BufferReader::setBuffer(const void* bytes, std::size_t length) {
  bytes_ = static_cast<const std::uint8_t*>(bytes);
  // A null range counts as empty, so a later request for even one byte throws instead of
  // dereferencing null.
  length_ = bytes_ ? length : 0;
  cursor_ = 0;
}

void BufferReader::requireReadable(std::size_t n) const {
  if (n > remaining()) {
    throw ZweDecodeException(
        pal::format("buffer overflow when peekBuf, over %u.", static_cast<unsigned>(length_)));
  }
}

void BufferReader::readBuf(void* dest, std::size_t n) {
  requireReadable(n);
  if (n > 0) {
    std::memcpy(dest, bytes_ + cursor_, n);
  }
  cursor_ += n;
}

void BufferReader::peekBuf(void* dest, std::size_t n, std::size_t offset) const {
  // Subtracting avoids offset + n, which could wrap around. With 5 bytes left, offset 4 and n 2
  // fail because 2 > 1.
  if (offset > remaining() || n > remaining() - offset) {
    throw ZweDecodeException(
        pal::format("buffer overflow when peekBuf with offset, over %u.", static_cast<unsigned>(length_)));
  }
  if (n > 0) {
    std::memcpy(dest, bytes_ + cursor_ + offset, n);
  }
}

void BufferReader::skip(std::size_t n) {
  if (n > remaining()) {
    throw ZweDecodeException(
        pal::format("buffer overflow when skip, over %u.", static_cast<unsigned>(length_)));
  }
  cursor_ += n;
}

}  // namespace analyticskel
