#pragma once
// VynZipUtil: hands out the body compressor by kind (2 = gzip) and offers a standalone gzip writer.

#include <cstdint>
#include <optional>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/utils/VynZip.h"

class VynZipUtil {
 public:
  static constexpr int kGZip = 2;

  // The process-wide compressor of this kind, or nullptr (with a log line) for an unknown kind.
  static const VynZip* getVynZipUtil(int kind);

  // A gzip member written by hand around a raw deflate stream (fixed header, CRC-32 and length trailer).
  static std::optional<std::vector<std::uint8_t>> gzipCompress(const std::vector<std::uint8_t>& data);
};
