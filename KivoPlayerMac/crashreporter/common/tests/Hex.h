/*
 * Converts between bytes and hex text so that tests can compare buffers as readable strings. The
 * hexOf overloads all end in the pointer form, and canonicalHex runs text through hexBytes and
 * back, which makes differently spaced or cased tables comparable.
 */
#pragma once
// Hex helpers for the protocol tests: byte tables are written as "0A 00 04 0B".

#include <cctype>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/network/BufferWriter.h"

namespace crashtest {

// Expects hex digits in pairs, with white space anywhere between them; other characters are not
// checked for.
inline std::vector<std::uint8_t> hexBytes(std::string_view text) {
  std::vector<std::uint8_t> out;
  // Holds the first digit of a pair, or -1 while none is waiting. For "2C" it becomes 2, then 2 *
  // 16 + 12 gives 44.
  int high = -1;
  for (const char c : text) {
    if (std::isspace(static_cast<unsigned char>(c))) {
      continue;
    }
    const int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
    if (high < 0) {
      high = digit;
    } else {
      out.push_back(static_cast<std::uint8_t>(high * 16 + digit));
      high = -1;
    }
  }
  return out;
}

inline std::string hexOf(const std::uint8_t* data, std::size_t size) {
  static const char* digits = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    // The space goes before all bytes but the first, so the text has no trailing space and empty
    // input gives an empty string.
    if (i > 0) {
      out.push_back(' ');
    }
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 15]);
  }
  return out;
}

inline std::string hexOf(const std::vector<std::uint8_t>& bytes) {
  return hexOf(bytes.data(), bytes.size());
}

inline std::string hexOf(const std::string& bytes) {
  return hexOf(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

inline std::string hexOf(const analyticskel::BufferWriter& writer) {
  return hexOf(writer.getBuffer(), writer.getLength());
}

// The same bytes in the canonical spaced upper-case form.
inline std::string canonicalHex(std::string_view text) {
  return hexOf(hexBytes(text));
}

}  // namespace crashtest
