#pragma once
// An RSA public key held by OpenSSL, for the RSA class. Kept apart from RSA.h because OpenSSL's own
// headers declare a type named RSA; this header includes none of them.

#include <cstdint>
#include <memory>
#include <optional>

#include "pal/foundation/Value.h"

struct evp_pkey_st;

class RSAPublicKey {
 public:
  // The key in DER form, either a PKCS#1 RSAPublicKey or an X.509 SubjectPublicKeyInfo holding an RSA
  // key. Nothing for any other data, including bytes left over after the key.
  static std::optional<RSAPublicKey> fromDER(const pal::Bytes& der);

  // The modulus size in bytes: the size of every encrypted block.
  std::size_t blockSize() const;

  // Encrypts at most blockSize() - 11 bytes with PKCS#1 version 1.5 padding into one block. Nothing on
  // failure, with OpenSSL's error code in *errorCode.
  std::optional<pal::Bytes> encryptBlock(const std::uint8_t* data,
                                         std::size_t size,
                                         unsigned long* errorCode) const;

 private:
  explicit RSAPublicKey(std::shared_ptr<evp_pkey_st> key) : key_(std::move(key)) {}

  std::shared_ptr<evp_pkey_st> key_;  // copies share the one OpenSSL key
};
