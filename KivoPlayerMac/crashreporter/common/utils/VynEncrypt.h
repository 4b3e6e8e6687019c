#pragma once
// VynEncrypt: the cipher protocol of the body transform (data and key text to data; empty optional on
// failure).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VynEncrypt {
 public:
  virtual ~VynEncrypt() = default;
  virtual std::optional<std::vector<std::uint8_t>> encrypt(const std::vector<std::uint8_t>& data,
                                                           const std::string& key) const = 0;
  virtual std::optional<std::vector<std::uint8_t>> decrypt(const std::vector<std::uint8_t>& data,
                                                           const std::string& key) const = 0;
};
