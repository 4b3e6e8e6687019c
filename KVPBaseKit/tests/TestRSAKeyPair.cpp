/*
 * Generates a throwaway RSA key pair, hands out its public half as DER or Base64, and decrypts
 * single blocks with its private half. Both public forms go through one encoding helper, and the
 * Base64 methods wrap the DER ones. Failing to make or encode a key throws, while a failed
 * decryption is an ordinary result and returns nothing.
 */
#include "KVPBaseKit/tests/TestRSAKeyPair.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <stdexcept>

#include "pal/foundation/Crypto.h"

// Owns the OpenSSL key. EVP_PKEY_free accepts null, so a Key whose generation failed can still be
// destroyed.
struct TestRSAKeyPair::Key {
  EVP_PKEY* pkey = nullptr;
  ~Key() { EVP_PKEY_free(pkey); }
};

namespace {

// Calls the OpenSSL encoder twice: with a null output it only reports the length, then it writes
// into a buffer of that size. The second call moves the pointer it is given past the written
// bytes, hence the separate cursor.
template <class Encode>
pal::Bytes encodeDER(EVP_PKEY* key, Encode encode) {
  const int size = encode(key, nullptr);
  if (size <= 0) {
    throw std::runtime_error("cannot encode the test key");
  }
  pal::Bytes der(static_cast<std::size_t>(size));
  unsigned char* cursor = der.data();
  encode(key, &cursor);
  return der;
}

}  // namespace

TestRSAKeyPair::TestRSAKeyPair(int bits) : key_(std::make_unique<Key>()) {
  key_->pkey = EVP_RSA_gen(static_cast<unsigned>(bits));
  if (!key_->pkey) {
    throw std::runtime_error("cannot generate the test key");
  }
}

// Defined here because unique_ptr needs the complete Key type to delete it, and the header only
// declares it.
TestRSAKeyPair::~TestRSAKeyPair() = default;

pal::Bytes TestRSAKeyPair::subjectPublicKeyInfoDER() const {
  return encodeDER(key_->pkey, [](EVP_PKEY* key, unsigned char** out) { return i2d_PUBKEY(key, out); });
}

pal::Bytes TestRSAKeyPair::pkcs1PublicKeyDER() const {
  return encodeDER(key_->pkey, [](EVP_PKEY* key, unsigned char** out) { return i2d_PublicKey(key, out); });
}

std::string TestRSAKeyPair::subjectPublicKeyInfoBase64() const {
  return pal::base64Encode(subjectPublicKeyInfoDER());
}

std::string TestRSAKeyPair::pkcs1PublicKeyBase64() const {
  return pal::base64Encode(pkcs1PublicKeyDER());
}

std::optional<pal::Bytes> TestRSAKeyPair::decryptBlock(const pal::Bytes& block) const {
  EVP_PKEY_CTX* context = EVP_PKEY_CTX_new(key_->pkey, nullptr);
  // Sized for the largest possible result, the length of the modulus: 256 bytes for a 2048-bit
  // key. Decryption sets size to the real length, and the buffer is cut to it at the end.
  pal::Bytes plain(static_cast<std::size_t>(EVP_PKEY_get_size(key_->pkey)));
  std::size_t size = plain.size();
  const bool ok = context && EVP_PKEY_decrypt_init(context) > 0 &&
                  EVP_PKEY_CTX_set_rsa_padding(context, RSA_PKCS1_PADDING) > 0 &&
                  EVP_PKEY_decrypt(context, plain.data(), &size, block.data(), block.size()) > 0;
  EVP_PKEY_CTX_free(context);
  // Empties this thread's OpenSSL error queue, so that a failed decryption is not mistaken for an
  // error of a later call.
  ERR_clear_error();
  if (!ok) {
    return std::nullopt;
  }
  plain.resize(size);
  return plain;
}

std::string TestRSAKeyPair::ecPublicKeyBase64() {
  EVP_PKEY* key = EVP_EC_gen("P-256");
  if (!key) {
    throw std::runtime_error("cannot generate the EC test key");
  }
  auto der = encodeDER(key, [](EVP_PKEY* k, unsigned char** out) { return i2d_PUBKEY(k, out); });
  EVP_PKEY_free(key);
  return pal::base64Encode(der);
}
