#pragma once
// An RSA key pair made with OpenSSL for the tests: the public key in the text forms the RSA class
// takes, and decryption with the private key to check what it produced. Kept apart from RSA.h because
// OpenSSL's headers declare their own RSA type.

#include <memory>
#include <optional>
#include <string>

#include "pal/foundation/Value.h"

class TestRSAKeyPair {
 public:
  explicit TestRSAKeyPair(int bits);
  ~TestRSAKeyPair();

  // Base64 of the public key's DER: X.509 SubjectPublicKeyInfo, or PKCS#1 RSAPublicKey.
  std::string subjectPublicKeyInfoBase64() const;
  std::string pkcs1PublicKeyBase64() const;
  pal::Bytes subjectPublicKeyInfoDER() const;
  pal::Bytes pkcs1PublicKeyDER() const;

  // Decrypts one PKCS#1 version 1.5 block with the private key; nothing when the padding is wrong.
  std::optional<pal::Bytes> decryptBlock(const pal::Bytes& block) const;

  // Base64 of the SubjectPublicKeyInfo of a fresh EC key (a public key that is not RSA).
  static std::string ecPublicKeyBase64();

 private:
  struct Key;
  std::unique_ptr<Key> key_;
};
