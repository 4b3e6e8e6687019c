#pragma once
// VynCrashText: text built in memory the caller provides, for the signal handler: no allocation, no locale,
// no locks. Output that does not fit is cut; the text stays zero-terminated.

#include <cstddef>
#include <cstdint>
#include <string_view>

class VynCrashText {
 public:
  VynCrashText(char* buffer, std::size_t capacity);

  VynCrashText& add(std::string_view text);
  VynCrashText& add(const char* text);
  VynCrashText& add(char c);
  // text followed by spaces up to width ("%-<width>s"); longer texts are not cut.
  VynCrashText& addLeft(std::string_view text, std::size_t width);
  // text preceded by spaces up to width ("%<width>s").
  VynCrashText& addRight(std::string_view text, std::size_t width);
  VynCrashText& addDecimal(std::int64_t value);
  VynCrashText& addUnsigned(std::uint64_t value);
  // "%-<width>d".
  VynCrashText& addDecimalLeft(std::int64_t value, std::size_t width);
  // "%#0<width>llx": "0x" and zero-padded lower-case digits to width characters in all; the value 0 prints
  // as width zeros (the alternate form adds no "0x" to zero).
  VynCrashText& addHexZeroPadded(std::uint64_t value, std::size_t width);
  // "%#<width>llx": "0x" and the digits, right-aligned in width with spaces ("0" alone for zero).
  VynCrashText& addHexSpacePadded(std::uint64_t value, std::size_t width);
  // "%02d", "%03d".
  VynCrashText& addZeroPadded(std::uint64_t value, std::size_t width);

  const char* data() const { return buffer_; }
  std::size_t size() const { return length_; }
  std::string_view view() const { return {buffer_, length_}; }
  void clear();

 private:
  char* buffer_;
  std::size_t capacity_;
  std::size_t length_ = 0;
};
