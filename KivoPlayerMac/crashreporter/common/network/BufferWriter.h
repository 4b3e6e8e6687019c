#pragma once
// analyticskel::BufferWriter: the growable byte array that the tagged encoder appends to. Growth doubles
// the needed size, so appending costs amortised constant time per byte; resetting the length to 0 keeps
// the array for the next encoding.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace analyticskel {

class BufferWriter {
 public:
  BufferWriter() = default;
  BufferWriter(const BufferWriter&) = delete;
  BufferWriter& operator=(const BufferWriter&) = delete;

  // Makes room for `length` bytes in all; when the capacity is short the array grows to twice that.
  void reserve(std::size_t length);
  void writeBuf(const void* bytes, std::size_t count);

  const std::uint8_t* getBuffer() const { return buffer_.get(); }
  std::size_t getLength() const { return length_; }
  std::size_t capacity() const { return capacity_; }
  // Only shrinking (usually to 0) is meaningful: the bytes below the new length stay.
  void setLength(std::size_t length);
  void reset() { setLength(0); }

  std::vector<std::uint8_t> bytes() const { return {buffer_.get(), buffer_.get() + length_}; }

 private:
  std::unique_ptr<std::uint8_t[]> buffer_;
  std::size_t length_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace analyticskel
