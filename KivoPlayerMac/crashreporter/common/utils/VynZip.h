#pragma once
// VynZip: the compressor protocol of the body transform (data to data; empty optional on failure).

#include <cstdint>
#include <optional>
#include <vector>

class VynZip {
 public:
  virtual ~VynZip() = default;
  virtual std::optional<std::vector<std::uint8_t>> zip(const std::vector<std::uint8_t>& data) const = 0;
  virtual std::optional<std::vector<std::uint8_t>> unzip(const std::vector<std::uint8_t>& data) const = 0;
};
