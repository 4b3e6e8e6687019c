#pragma once
// GZipVynZipUtil: gzip bodies through zlib. Compression writes a gzip member (default level, 32 KiB
// window); decompression detects a zlib or gzip header, must reach the end of the stream and stops at a
// size cap, so a truncated body or a decompression bomb is a failure.

#include <cstddef>

#include "KivoPlayerMac/crashreporter/common/utils/VynZip.h"

class GZipVynZipUtil : public VynZip {
 public:
  // Largest body that decompression produces (answers of the service are a few KiB).
  static constexpr std::size_t kMaxInflatedLength = 16 * 1024 * 1024;

  // An empty input answers empty data.
  std::optional<std::vector<std::uint8_t>> zip(const std::vector<std::uint8_t>& data) const override;
  std::optional<std::vector<std::uint8_t>> unzip(const std::vector<std::uint8_t>& data) const override;
  std::optional<std::vector<std::uint8_t>> unzip(const std::vector<std::uint8_t>& data,
                                                 std::size_t maxLength) const;
};
