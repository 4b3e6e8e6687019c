#pragma once
// VynEncryptUtil: hands out the body cipher by kind (1 = DES) and holds the DES-CBC and MD5 primitives,
// through OpenSSL. Single DES lives in OpenSSL's legacy provider, which is loaded into a library context
// of our own so the rest of the process keeps the default algorithm set.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/utils/VynEncrypt.h"

class VynEncryptUtil {
 public:
  static constexpr int kDES = 1;

  // The process-wide cipher of this kind, or nullptr (with a log line) for an unknown kind.
  static const VynEncrypt* getEncrypt(int kind);

  // DES-CBC with PKCS#7 padding; the first 8 bytes of the key text are both key and initialisation
  // vector. A key shorter than 8 bytes is refused (empty optional), as is any cipher failure, a wrong
  // padding among them.
  static std::optional<std::vector<std::uint8_t>> enCryptDES(const std::vector<std::uint8_t>& data,
                                                             const std::string& key);
  static std::optional<std::vector<std::uint8_t>> deCryptDES(const std::vector<std::uint8_t>& data,
                                                             const std::string& key);

  // 32 upper-case hexadecimal digits of the MD5 of the text (up to its first zero byte).
  static std::string MD5(std::string_view text);
};
