/*
 * Encrypts data of any length with an RSA public key by cutting it into chunks that fit one padded
 * block each. A text passes from encryptString() to the byte version, which imports the key and
 * hands over to the overload that loops over the chunks; the joined blocks then become Base64. A
 * failure at any stage gives nothing rather than partial ciphertext.
 */
#include "KVPBaseKit/RSA/RSA.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "pal/foundation/Crypto.h"

namespace {

// PKCS#1 version 1.5 padding takes 11 bytes of every block.
constexpr std::size_t kPaddingOverhead = 11;

}  // namespace

std::optional<std::string> RSA::encryptString(std::string_view text, std::string_view publicKey) {
  auto encrypted = encryptData(pal::Bytes(text.begin(), text.end()), publicKey);
  if (!encrypted) {
    return std::nullopt;
  }
  return base64_encode_data(*encrypted);
}

std::optional<pal::Bytes> RSA::encryptData(const pal::Bytes& data, std::string_view publicKey) {
  auto key = addPublicKey(publicKey);
  if (!key) {
    return std::nullopt;
  }
  return encryptData(data, *key);
}

std::optional<pal::Bytes> RSA::encryptData(const pal::Bytes& data, const RSAPublicKey& key) {
  const std::size_t blockSize = key.blockSize();
  // Guards the subtraction below, which is unsigned and would wrap for a smaller key; an equal
  // size would give chunks of 0 bytes and a loop that never advances.
  if (blockSize <= kPaddingOverhead) {
    return std::nullopt;
  }
  const std::size_t chunkSize = blockSize - kPaddingOverhead;
  pal::Bytes result;
  // Rounds the chunk count up. A 256-byte key gives chunks of 245 bytes, so 300 bytes need (300 +
  // 244) / 245 = 2 blocks, 512 bytes in all.
  result.reserve((data.size() + chunkSize - 1) / chunkSize * blockSize);
  for (std::size_t offset = 0; offset < data.size(); offset += chunkSize) {
    unsigned long errorCode = 0;
    // The last chunk may be shorter, 55 bytes in that example, yet it still fills a whole block.
    // Empty data never enters the loop and gives an empty result.
    auto block =
        key.encryptBlock(data.data() + offset, std::min(chunkSize, data.size() - offset), &errorCode);
    if (!block) {
      std::fprintf(stderr, "SecKeyEncrypt fail. Error Code: %d\n", static_cast<int>(errorCode));
      return std::nullopt;
    }
    result.insert(result.end(), block->begin(), block->end());
  }
  return result;
}

std::optional<RSAPublicKey> RSA::addPublicKey(std::string_view publicKey) {
  auto der = pal::base64Decode(publicKey);
  if (!der) {
    return std::nullopt;
  }
  return RSAPublicKey::fromDER(*der);
}

std::optional<pal::Bytes> RSA::stripPublicKeyHeader(const pal::Bytes& der) {
  // The DER algorithm identifier of rsaEncryption with empty parameters.
  static constexpr std::array<std::uint8_t, 15> kRSAAlgorithm = {
      0x30, 0x0D, 0x06, 0x09, 0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01, 0x05, 0x00};
  const std::size_t size = der.size();
  std::size_t index = 0;
  if (size < 2 || der[index++] != 0x30) {
    return std::nullopt;
  }
  // Length of the outer sequence: one byte, or 0x8n followed by n bytes.
  const std::uint8_t outerLength = der[index++];
  // The length value is skipped, not used: 0x82 moves the index past two more bytes, while a value
  // up to 0x80 has none to skip.
  if (outerLength > 0x80) {
    index += outerLength - 0x80;
  }
  // The skip may have moved past the end, so the index is compared with the size before the
  // subtraction, which would otherwise wrap.
  if (index > size || size - index < kRSAAlgorithm.size() ||
      !std::equal(kRSAAlgorithm.begin(), kRSAAlgorithm.end(),
                  der.begin() + static_cast<std::ptrdiff_t>(index))) {
    return std::nullopt;
  }
  index += kRSAAlgorithm.size();
  if (index >= size || der[index++] != 0x03) {  // a bit string
    return std::nullopt;
  }
  if (index >= size) {
    return std::nullopt;
  }
  const std::uint8_t bitStringLength = der[index++];
  if (bitStringLength > 0x80) {
    index += bitStringLength - 0x80;
  }
  if (index >= size || der[index++] != 0x00) {  // no spare bits
    return std::nullopt;
  }
  return pal::Bytes(der.begin() + static_cast<std::ptrdiff_t>(index), der.end());
}

std::string base64_encode_data(const pal::Bytes& data) {
  return pal::base64Encode(data);
}
