/*
 * Hands out a shared gzip compressor by kind and, separately, builds a gzip member in one pass:
 * fixed header, raw deflate data, then checksum and length.
 */
#include "KivoPlayerMac/crashreporter/common/utils/VynZipUtil.h"

#include <zlib.h>

#include <limits>

#include "KivoPlayerMac/crashreporter/common/utils/GZipVynZipUtil.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"

const VynZip* VynZipUtil::getVynZipUtil(int kind) {
  if (kind != kGZip) {
    VynLog::error("unsupported zip type");
    return nullptr;
  }
  static const GZipVynZipUtil gzip;
  return &gzip;
}

std::optional<std::vector<std::uint8_t>> VynZipUtil::gzipCompress(const std::vector<std::uint8_t>& data) {
  // Keeps the output room, 2n + 10, within uInt: the largest accepted size, 2147483637, gives
  // 4294967284, so neither cast below truncates.
  if (data.size() > std::numeric_limits<uInt>::max() / 2 - 10) {
    return std::nullopt;
  }
  z_stream stream{};
  // Negative window bits make zlib write bare deflate data, which is why the header and trailer
  // are added here.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  // Magic, deflate method, no flags, modification time 0, extra flags 2, unknown operating system.
  std::vector<std::uint8_t> out = {0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x02, 0xFF};
  const std::size_t headerLength = out.size();
  out.resize(headerLength + data.size() * 2 + 10);
  stream.next_in = const_cast<Bytef*>(data.data());
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = out.data() + headerLength;
  stream.avail_out = static_cast<uInt>(out.size() - headerLength);
  const int result = deflate(&stream, Z_FINISH);
  const std::size_t compressed = stream.total_out;
  deflateEnd(&stream);
  // The single Z_FINISH call must end the stream; any other result means incomplete output.
  if (result != Z_STREAM_END) {
    return std::nullopt;
  }
  out.resize(headerLength + compressed);
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), data.data(), static_cast<uInt>(data.size()));
  const std::uint32_t trailer[2] = {static_cast<std::uint32_t>(crc), static_cast<std::uint32_t>(data.size())};
  // Both words go out lowest byte first: a length of 300 becomes 2C 01 00 00.
  for (const std::uint32_t value : trailer) {
    for (int shift = 0; shift < 32; shift += 8) {
      out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
  }
  return out;
}
