/*
 * Collects encoded bytes in one owned array that grows on demand and is kept when the length
 * drops.
 */
#include "KivoPlayerMac/crashreporter/common/network/BufferWriter.h"

#include <algorithm>
#include <cstring>

namespace analyticskel {

void BufferWriter::reserve(std::size_t length) {
  if (capacity_ >= length) {
    return;
  }
  // Needing 5 bytes with no capacity allocates 10, so the next 5 bytes cost no copy.
  const std::size_t newCapacity = length * 2;
  auto grown = std::make_unique<std::uint8_t[]>(newCapacity);
  if (length_ > 0) {
    std::memcpy(grown.get(), buffer_.get(), length_);
  }
  buffer_ = std::move(grown);
  capacity_ = newCapacity;
}

void BufferWriter::writeBuf(const void* bytes, std::size_t count) {
  if (count == 0) {
    return;
  }
  // Growth frees the old array, so bytes must not point into this writer's own buffer.
  reserve(length_ + count);
  std::memcpy(buffer_.get() + length_, bytes, count);
  length_ += count;
}

void BufferWriter::setLength(std::size_t length) {
  length_ = std::min(length, length_);
}

}  // namespace analyticskel
