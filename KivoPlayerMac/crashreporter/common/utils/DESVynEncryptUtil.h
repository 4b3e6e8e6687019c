#pragma once
// DESVynEncryptUtil: the body cipher the crash-report service speaks (DES-CBC, PKCS#7 padding).

#include "KivoPlayerMac/crashreporter/common/utils/VynEncrypt.h"

class DESVynEncryptUtil : public VynEncrypt {
 public:
  std::optional<std::vector<std::uint8_t>> encrypt(const std::vector<std::uint8_t>& data,
                                                   const std::string& key) const override;
  std::optional<std::vector<std::uint8_t>> decrypt(const std::vector<std::uint8_t>& data,
                                                   const std::string& key) const override;
};
