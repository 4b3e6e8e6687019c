/*
 * Forwards both directions of the body cipher to the static DES functions, which check the key and
 * data and report failure as an empty optional. The object keeps no state between calls.
 */
#include "KivoPlayerMac/crashreporter/common/utils/DESVynEncryptUtil.h"

#include "KivoPlayerMac/crashreporter/common/utils/VynEncryptUtil.h"

std::optional<std::vector<std::uint8_t>> DESVynEncryptUtil::encrypt(const std::vector<std::uint8_t>& data,
                                                                    const std::string& key) const {
  return VynEncryptUtil::enCryptDES(data, key);
}

std::optional<std::vector<std::uint8_t>> DESVynEncryptUtil::decrypt(const std::vector<std::uint8_t>& data,
                                                                    const std::string& key) const {
  return VynEncryptUtil::deCryptDES(data, key);
}
