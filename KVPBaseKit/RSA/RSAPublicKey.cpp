/*
 * Wraps an OpenSSL public key so that the rest of the program needs none of its headers. fromDER()
 * tries both accepted encodings and keeps the key only if it is an RSA one; encryptBlock() then
 * uses it with a fresh context for each block. Both leave the thread's OpenSSL error queue empty
 * after a failure, so old errors do not show up in later calls.
 */
#include "KVPBaseKit/RSA/RSAPublicKey.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace {

struct ContextDeleter {
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
};

// Decodes with one of OpenSSL's d2i functions and keeps the key only when every byte was used.
template <class Decode>
EVP_PKEY* decodeWhole(const pal::Bytes& der, Decode decode) {
  const unsigned char* cursor = der.data();
  EVP_PKEY* key = decode(&cursor, static_cast<long>(der.size()));
  // A d2i function moves the cursor past what it read, so a cursor short of the end means extra
  // bytes follow the key; the key is then freed here because the caller never sees it.
  if (key && cursor != der.data() + der.size()) {
    EVP_PKEY_free(key);
    return nullptr;
  }
  return key;
}

}  // namespace

std::optional<RSAPublicKey> RSAPublicKey::fromDER(const pal::Bytes& der) {
  if (der.empty()) {
    return std::nullopt;
  }
  EVP_PKEY* key = decodeWhole(
      der, [](const unsigned char** cursor, long size) { return d2i_PUBKEY(nullptr, cursor, size); });
  if (!key) {
    key = decodeWhole(der, [](const unsigned char** cursor, long size) {
      return d2i_PublicKey(EVP_PKEY_RSA, nullptr, cursor, size);
    });
  }
  // Failed attempts leave their reasons on the thread's error queue; they are expected here.
  ERR_clear_error();
  if (!key) {
    return std::nullopt;
  }
  // The first decoder accepts other key types too, such as elliptic curve keys.
  if (!EVP_PKEY_is_a(key, "RSA")) {
    EVP_PKEY_free(key);
    return std::nullopt;
  }
  // From here the shared pointer owns the key and frees it with the last copy.
  return RSAPublicKey(std::shared_ptr<evp_pkey_st>(key, EVP_PKEY_free));
}

std::size_t RSAPublicKey::blockSize() const {
  const int size = EVP_PKEY_get_size(key_.get());
  // OpenSSL reports a failure as 0 or less; answering 0 makes RSA::encryptData() refuse the key.
  return size > 0 ? static_cast<std::size_t>(size) : 0;
}

std::optional<pal::Bytes> RSAPublicKey::encryptBlock(const std::uint8_t* data,
                                                     std::size_t size,
                                                     unsigned long* errorCode) const {
  std::unique_ptr<EVP_PKEY_CTX, ContextDeleter> context(EVP_PKEY_CTX_new(key_.get(), nullptr));
  pal::Bytes block(blockSize());
  // Goes in as the room available in the block and comes back as the bytes written.
  std::size_t written = block.size();
  // The steps must run in this order, and the chain stops at the first that fails, so a null
  // context is never used.
  const bool encrypted = context && EVP_PKEY_encrypt_init(context.get()) > 0 &&
                         EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) > 0 &&
                         EVP_PKEY_encrypt(context.get(), block.data(), &written, data, size) > 0;
  if (!encrypted) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (errorCode) {
      *errorCode = code;
    }
    return std::nullopt;
  }
  block.resize(written);
  return block;
}
