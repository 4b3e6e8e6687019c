#pragma once
// RSA public-key encryption of texts and data with a key given as Base64 DER text, in PKCS#1 version 1.5
// blocks, and the ciphertext as Base64 text. OpenSSL also names a type RSA, so a file that needs
// OpenSSL's headers must not include this one (RSAPublicKey.h is the bridge).

#include <optional>
#include <string>
#include <string_view>

#include "KVPBaseKit/RSA/RSAPublicKey.h"
#include "pal/foundation/Value.h"

class RSA {
 public:
  // The Base64 ciphertext of the text's UTF-8 bytes; "" for an empty text. Nothing when the key cannot
  // be imported or a block fails to encrypt.
  static std::optional<std::string> encryptString(std::string_view text, std::string_view publicKey);
  // The ciphertext: one block of the key's size per chunk of at most block size - 11 bytes, in order.
  static std::optional<pal::Bytes> encryptData(const pal::Bytes& data, std::string_view publicKey);
  static std::optional<pal::Bytes> encryptData(const pal::Bytes& data, const RSAPublicKey& key);

  // Imports a public key from strict Base64 (no line breaks or other characters) of its DER form, a
  // PKCS#1 RSAPublicKey or an X.509 SubjectPublicKeyInfo. Nothing when it is not such a key.
  static std::optional<RSAPublicKey> addPublicKey(std::string_view publicKey);

  // The RSA key inside an X.509 SubjectPublicKeyInfo structure of an rsaEncryption key: the bytes after
  // the bit string's spare-bit count. Nothing when the structure differs or a read would pass the end.
  static std::optional<pal::Bytes> stripPublicKeyHeader(const pal::Bytes& der);
};

// Base64 with the standard alphabet and no line breaks.
std::string base64_encode_data(const pal::Bytes& data);
