#pragma once
// analyticskel::BufferReader: a cursor over a borrowed byte range. It never owns the bytes; every
// primitive checks the range first and raises ZweDecodeException instead of reading past the end.

#include <cstddef>
#include <cstdint>

namespace analyticskel {

class BufferReader {
 public:
  BufferReader() = default;
  BufferReader(const void* bytes, std::size_t length) { setBuffer(bytes, length); }

  void setBuffer(const void* bytes, std::size_t length);

  // Copies n bytes to dest and advances.
  void readBuf(void* dest, std::size_t n);
  // Copies n bytes that start `offset` bytes after the cursor, without advancing.
  void peekBuf(void* dest, std::size_t n, std::size_t offset = 0) const;
  // Advances by n bytes.
  void skip(std::size_t n);
  // Raises the read overflow fault when fewer than n bytes remain; used before allocating for n bytes.
  void requireReadable(std::size_t n) const;

  const std::uint8_t* current() const { return bytes_ + cursor_; }
  std::size_t cursor() const { return cursor_; }
  std::size_t length() const { return length_; }
  std::size_t remaining() const { return length_ - cursor_; }

 private:
  const std::uint8_t* bytes_ = nullptr;
  std::size_t length_ = 0;
  std::size_t cursor_ = 0;
};

}  // namespace analyticskel
