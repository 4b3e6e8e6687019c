/*
 * Builds text in a buffer the caller owns, without allocating, locking or using printf. Every
 * append ends in add(string_view), which cuts what does not fit and keeps the text terminated, so
 * callers can chain calls without checking for room. Numbers are turned into digits in a small
 * local array first and then padded and appended.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashText.h"

#include <cstring>

namespace {

// Digits of value in base (10 or 16), most significant first; answers their count.
std::size_t digits(std::uint64_t value, unsigned base, char (&out)[24]) {
  char reversed[24];
  std::size_t n = 0;
  // Remainders give the last digit first, hence the reversal below. The loop runs at least once,
  // so 0 yields "0". A 64-bit value needs at most 20 decimal digits, which fits in 24.
  do {
    unsigned digit = static_cast<unsigned>(value % base);
    reversed[n++] = static_cast<char>(digit < 10 ? '0' + digit : 'a' + digit - 10);
    value /= base;
  } while (value != 0);
  for (std::size_t i = 0; i < n; ++i) {
    out[i] = reversed[n - 1 - i];
  }
  return n;
}

}  // namespace

VynCrashText::VynCrashText(char* buffer, std::size_t capacity) : buffer_(buffer), capacity_(capacity) {
  if (capacity_ > 0) {
    buffer_[0] = '\0';
  }
}

void VynCrashText::clear() {
  length_ = 0;
  if (capacity_ > 0) {
    buffer_[0] = '\0';
  }
}

VynCrashText& VynCrashText::add(std::string_view text) {
  if (capacity_ == 0) {
    return *this;
  }
  // One byte is held back for the terminator, so length_ never exceeds capacity_ - 1 and this
  // cannot wrap. With capacity 8 and length 5, two more characters fit.
  std::size_t room = capacity_ - 1 - length_;
  std::size_t n = text.size() < room ? text.size() : room;
  std::memcpy(buffer_ + length_, text.data(), n);
  length_ += n;
  buffer_[length_] = '\0';
  return *this;
}

VynCrashText& VynCrashText::add(const char* text) {
  return add(std::string_view(text ? text : "(null)"));
}

VynCrashText& VynCrashText::add(char c) {
  return add(std::string_view(&c, 1));
}

// The width is a minimum: longer text is written whole, without padding.
VynCrashText& VynCrashText::addLeft(std::string_view text, std::size_t width) {
  add(text);
  for (std::size_t i = text.size(); i < width; ++i) {
    add(' ');
  }
  return *this;
}

VynCrashText& VynCrashText::addRight(std::string_view text, std::size_t width) {
  for (std::size_t i = text.size(); i < width; ++i) {
    add(' ');
  }
  return add(text);
}

VynCrashText& VynCrashText::addUnsigned(std::uint64_t value) {
  char out[24];
  return add(std::string_view(out, digits(value, 10, out)));
}

VynCrashText& VynCrashText::addDecimal(std::int64_t value) {
  if (value < 0) {
    add('-');
    // Negating as unsigned also works for the smallest int64 value, which has no positive
    // counterpart.
    return addUnsigned(0 - static_cast<std::uint64_t>(value));
  }
  return addUnsigned(static_cast<std::uint64_t>(value));
}

VynCrashText& VynCrashText::addDecimalLeft(std::int64_t value, std::size_t width) {
  std::size_t start = length_;
  addDecimal(value);
  // The width used is measured from the buffer, so a minus sign counts too.
  for (std::size_t used = length_ - start; used < width; ++used) {
    add(' ');
  }
  return *this;
}

VynCrashText& VynCrashText::addHexZeroPadded(std::uint64_t value, std::size_t width) {
  char out[24];
  std::size_t n = digits(value, 16, out);
  // The width includes the prefix, and zero gets none: 0x1f at width 6 gives 0x001f, while 0 gives
  // 000000.
  std::size_t prefix = value != 0 ? 2 : 0;
  if (prefix) {
    add("0x");
  }
  for (std::size_t used = prefix + n; used < width; ++used) {
    add('0');
  }
  return add(std::string_view(out, n));
}

VynCrashText& VynCrashText::addHexSpacePadded(std::uint64_t value, std::size_t width) {
  char out[24];
  std::size_t n = digits(value, 16, out);
  std::size_t prefix = value != 0 ? 2 : 0;
  // Spaces go before the prefix, unlike the zeros above: 0x1f at width 6 is two spaces and then
  // 0x1f.
  for (std::size_t used = prefix + n; used < width; ++used) {
    add(' ');
  }
  if (prefix) {
    add("0x");
  }
  return add(std::string_view(out, n));
}

VynCrashText& VynCrashText::addZeroPadded(std::uint64_t value, std::size_t width) {
  char out[24];
  std::size_t n = digits(value, 10, out);
  for (std::size_t used = n; used < width; ++used) {
    add('0');
  }
  return add(std::string_view(out, n));
}
