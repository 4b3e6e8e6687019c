#pragma once
// Digests, Base64 and random bytes through OpenSSL's EVP layer: MD5 for identifiers, strict Base64 for
// keys and bodies, random bytes for UUIDs and tokens.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pal/foundation/Value.h"

namespace pal {

using MD5Digest = std::array<std::uint8_t, 16>;

MD5Digest md5(const Bytes& data);
MD5Digest md5(std::string_view text);  // the text's bytes as they are (UTF-8)

enum class HexCase { Lower, Upper };
std::string hexString(const std::uint8_t* data, std::size_t size, HexCase letterCase = HexCase::Lower);
template <std::size_t N>
std::string hexString(const std::array<std::uint8_t, N>& data, HexCase letterCase = HexCase::Lower) {
  return hexString(data.data(), N, letterCase);
}
inline std::string hexString(const Bytes& data, HexCase letterCase = HexCase::Lower) {
  return hexString(data.data(), data.size(), letterCase);
}

// 32 hex digits of the MD5 of the text.
std::string md5Hex(std::string_view text, HexCase letterCase = HexCase::Lower);
std::string md5Hex(const Bytes& data, HexCase letterCase = HexCase::Lower);

// Standard alphabet with "=" padding and no line breaks.
std::string base64Encode(const Bytes& data);
std::string base64Encode(std::string_view text);
// Strict: the length must be a multiple of 4, only the standard alphabet is allowed, and "=" only as one
// or two final padding characters. Anything else (white space, line breaks, "-" or "_") gives empty.
std::optional<Bytes> base64Decode(std::string_view text);

// Bytes from the operating system's random generator (through OpenSSL). Throws std::runtime_error when
// the generator cannot be seeded, which never happens on a working system.
Bytes randomBytes(std::size_t count);

}  // namespace pal
