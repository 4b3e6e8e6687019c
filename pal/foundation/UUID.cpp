/*
 * Makes random identifiers and converts them to and from hyphenated hex text. The parser reads the
 * 32 digits in pairs into 16 bytes, and the writer puts the hyphens back between the digits.
 */
#include "pal/foundation/UUID.h"

#include <algorithm>

#include "pal/foundation/Crypto.h"
#include "pal/foundation/StringUtils.h"

namespace pal {

namespace {

constexpr std::size_t kTextLength = 36;

bool isHyphenPosition(std::size_t i) {
  return i == 8 || i == 13 || i == 18 || i == 23;
}

}  // namespace

UUID::UUID() {
  const Bytes random = randomBytes(bytes_.size());
  std::copy(random.begin(), random.end(), bytes_.begin());
  bytes_[6] = static_cast<std::uint8_t>((bytes_[6] & 0x0F) | 0x40);  // version 4
  bytes_[8] = static_cast<std::uint8_t>((bytes_[8] & 0x3F) | 0x80);  // RFC 4122 variant
}

std::optional<UUID> UUID::fromString(std::string_view text) {
  if (text.size() != kTextLength) {
    return std::nullopt;
  }
  Bytes16 bytes{};
  std::size_t nibble = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (isHyphenPosition(i)) {
      if (text[i] != '-') {
        return std::nullopt;
      }
      continue;
    }
    const int value = hexDigitValue(text[i]);
    if (value < 0) {
      return std::nullopt;
    }
    // The first digit of a pair fills the high half of its byte and the second is OR-ed in: "E6"
    // gives 0xE0, then 0xE6. The length and hyphen checks leave exactly 32 digits, so the index
    // stays below 16.
    bytes[nibble / 2] = static_cast<std::uint8_t>(bytes[nibble / 2] | (nibble % 2 == 0 ? value << 4 : value));
    ++nibble;
  }
  return UUID(bytes);
}

std::string UUID::string() const {
  const std::string hex = hexString(bytes_, HexCase::Upper);
  std::string out;
  out.reserve(kTextLength);
  for (std::size_t i = 0; i < hex.size(); ++i) {
    // Counted in hex digits without hyphens, so 8, 12, 16 and 20 land at text positions 8, 13, 18
    // and 23.
    if (i == 8 || i == 12 || i == 16 || i == 20) {
      out.push_back('-');
    }
    out.push_back(hex[i]);
  }
  return out;
}

}  // namespace pal
