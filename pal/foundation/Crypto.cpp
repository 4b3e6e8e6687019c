#include "pal/foundation/Crypto.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <algorithm>
#include <memory>
#include <stdexcept>

namespace pal {

namespace {

struct DigestContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};

// Fetched once: libcrypto otherwise looks the algorithm up in its providers at every digest, which costs
// more than hashing a short text (a playlist of 10,000 entries digests every entry's address).
const EVP_MD* md5Algorithm() {
  static const EVP_MD* const algorithm = [] {
    const EVP_MD* fetched = EVP_MD_fetch(nullptr, "MD5", nullptr);
    return fetched ? fetched : EVP_md5();
  }();
  return algorithm;
}

MD5Digest md5Of(const void* data, std::size_t size) {
  MD5Digest digest{};
  std::unique_ptr<EVP_MD_CTX, DigestContextFree> context(EVP_MD_CTX_new());
  unsigned int length = 0;
  if (!context || EVP_DigestInit_ex(context.get(), md5Algorithm(), nullptr) != 1 ||
      EVP_DigestUpdate(context.get(), data, size) != 1 ||
      EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size()) {
    // MD5 is built into every libcrypto; failing here means the library itself is broken.
    throw std::runtime_error("MD5 digest failed in libcrypto");
  }
  return digest;
}

std::string base64Of(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return {};
  }
  // EVP_EncodeBlock writes the padded text and a terminating NUL, and takes an int length.
  std::string buffer(4 * ((size + 2) / 3) + 1, '\0');
  std::size_t written = 0;
  constexpr std::size_t kChunk = 3 * (1 << 20);  // a multiple of 3, so chunks need no padding between them
  for (std::size_t offset = 0; offset < size; offset += kChunk) {
    const std::size_t n = std::min(kChunk, size - offset);
    const int produced = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(buffer.data() + written),
                                         data + offset, static_cast<int>(n));
    written += static_cast<std::size_t>(produced);
  }
  buffer.resize(written);
  return buffer;
}

bool isBase64Letter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

}  // namespace

MD5Digest md5(const Bytes& data) {
  return md5Of(data.data(), data.size());
}

MD5Digest md5(std::string_view text) {
  return md5Of(text.data(), text.size());
}

std::string hexString(const std::uint8_t* data, std::size_t size, HexCase letterCase) {
  const char* digits = letterCase == HexCase::Upper ? "0123456789ABCDEF" : "0123456789abcdef";
  std::string out;
  out.reserve(size * 2);
  for (std::size_t i = 0; i < size; ++i) {
    out.push_back(digits[data[i] >> 4]);
    out.push_back(digits[data[i] & 0x0F]);
  }
  return out;
}

std::string md5Hex(std::string_view text, HexCase letterCase) {
  return hexString(md5(text), letterCase);
}

std::string md5Hex(const Bytes& data, HexCase letterCase) {
  return hexString(md5(data), letterCase);
}

std::string base64Encode(const Bytes& data) {
  return base64Of(data.data(), data.size());
}

std::string base64Encode(std::string_view text) {
  return base64Of(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}

std::optional<Bytes> base64Decode(std::string_view text) {
  if (text.size() % 4 != 0) {
    return std::nullopt;
  }
  std::size_t padding = 0;
  if (!text.empty() && text.back() == '=') {
    padding = text.size() >= 2 && text[text.size() - 2] == '=' ? 2 : 1;
  }
  for (std::size_t i = 0; i < text.size() - padding; ++i) {
    if (!isBase64Letter(text[i])) {
      return std::nullopt;
    }
  }
  Bytes out;
  if (text.empty()) {
    return out;
  }
  // Whole quads only, so EVP_DecodeBlock never sees a partial group; it answers 3 bytes per quad,
  // counting the padding, which is cut off afterwards.
  out.resize(text.size() / 4 * 3);
  std::size_t written = 0;
  constexpr std::size_t kChunk = 4 * (1 << 20);
  for (std::size_t offset = 0; offset < text.size(); offset += kChunk) {
    const std::size_t n = std::min(kChunk, text.size() - offset);
    const int produced =
        EVP_DecodeBlock(out.data() + written, reinterpret_cast<const unsigned char*>(text.data() + offset),
                        static_cast<int>(n));
    if (produced < 0) {
      return std::nullopt;
    }
    written += static_cast<std::size_t>(produced);
  }
  out.resize(written - padding);
  return out;
}

Bytes randomBytes(std::size_t count) {
  Bytes out(count);
  std::size_t filled = 0;
  while (filled < count) {
    const std::size_t n = std::min<std::size_t>(count - filled, 1 << 20);
    if (RAND_bytes(out.data() + filled, static_cast<int>(n)) != 1) {
      throw std::runtime_error("the random generator of libcrypto is not available");
    }
    filled += n;
  }
  return out;
}

}  // namespace pal
