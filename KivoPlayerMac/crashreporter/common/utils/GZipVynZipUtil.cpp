/*
 * Turns whole byte vectors into gzip streams and back through zlib. Both directions follow the
 * same path: initialise a stream inside a guard, run it, trim the output to its real length, then
 * end the stream. The guard's ready flag is set after a successful init and cleared just before
 * the explicit End call, so early returns release zlib's memory and the normal path does not
 * release it twice. Compression sizes its output once, while decompression grows it in steps up to
 * a cap.
 */
#include "KivoPlayerMac/crashreporter/common/utils/GZipVynZipUtil.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace {

// Window bits 15 plus 16: a gzip wrapper; plus 32: detect zlib or gzip when inflating.
constexpr int kGzipWindowBits = 31;
constexpr int kAutoDetectWindowBits = 47;
constexpr int kMemoryLevel = 8;

class DeflateStream {
 public:
  z_stream stream{};
  bool ready = false;
  ~DeflateStream() {
    if (ready) {
      deflateEnd(&stream);
    }
  }
};

class InflateStream {
 public:
  z_stream stream{};
  bool ready = false;
  ~InflateStream() {
    if (ready) {
      inflateEnd(&stream);
    }
  }
};

}  // namespace

std::optional<std::vector<std::uint8_t>> GZipVynZipUtil::zip(const std::vector<std::uint8_t>& data) const {
  if (data.empty()) {
    return data;
  }
  // zlib counts input in a uInt, so a longer input would be cut short by the cast below.
  if (data.size() > std::numeric_limits<uInt>::max()) {
    return std::nullopt;
  }
  DeflateStream deflater;
  if (deflateInit2(&deflater.stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kGzipWindowBits, kMemoryLevel,
                   Z_DEFAULT_STRATEGY) != Z_OK) {
    return std::nullopt;
  }
  deflater.ready = true;
  // deflateBound is enough room for the whole stream in one call.
  std::vector<std::uint8_t> out(deflateBound(&deflater.stream, static_cast<uLong>(data.size())));
  deflater.stream.next_in = const_cast<Bytef*>(data.data());
  deflater.stream.avail_in = static_cast<uInt>(data.size());
  deflater.stream.next_out = out.data();
  deflater.stream.avail_out = static_cast<uInt>(out.size());
  // With Z_FINISH, only Z_STREAM_END means that the whole stream, trailer included, was written.
  if (deflate(&deflater.stream, Z_FINISH) != Z_STREAM_END) {
    return std::nullopt;
  }
  out.resize(deflater.stream.total_out);
  deflater.ready = false;
  if (deflateEnd(&deflater.stream) != Z_OK) {
    return std::nullopt;
  }
  return out;
}

std::optional<std::vector<std::uint8_t>> GZipVynZipUtil::unzip(const std::vector<std::uint8_t>& data) const {
  return unzip(data, kMaxInflatedLength);
}

std::optional<std::vector<std::uint8_t>> GZipVynZipUtil::unzip(const std::vector<std::uint8_t>& data,
                                                               std::size_t maxLength) const {
  if (data.empty()) {
    return data;
  }
  if (data.size() > std::numeric_limits<uInt>::max()) {
    return std::nullopt;
  }
  InflateStream inflater;
  if (inflateInit2(&inflater.stream, kAutoDetectWindowBits) != Z_OK) {
    return std::nullopt;
  }
  inflater.ready = true;
  inflater.stream.next_in = const_cast<Bytef*>(data.data());
  inflater.stream.avail_in = static_cast<uInt>(data.size());

  std::vector<std::uint8_t> out;
  std::size_t produced = 0;
  // The first guess is one and a half times the input, and later rounds double it: 100 bytes of
  // input start with room for 150, then 300, then 600. The floor of 64 gets tiny inputs going,
  // since 1 byte starts with room for 1.
  std::size_t capacity = std::min(maxLength, data.size() + data.size() / 2);
  while (true) {
    if (produced == capacity) {
      if (capacity >= maxLength) {
        return std::nullopt;  // the body inflates beyond the cap
      }
      capacity = std::min(maxLength, std::max<std::size_t>(capacity * 2, 64));
    }
    out.resize(capacity);
    // Set again on each round, because the resize may have moved the buffer.
    inflater.stream.next_out = out.data() + produced;
    inflater.stream.avail_out =
        static_cast<uInt>(std::min<std::size_t>(capacity - produced, std::numeric_limits<uInt>::max()));
    const uInt roomBefore = inflater.stream.avail_out;
    const int result = inflate(&inflater.stream, Z_NO_FLUSH);
    // Counts what this round wrote, not the room offered, which can be smaller than the free
    // capacity when it is clamped to a uInt.
    produced += roomBefore - inflater.stream.avail_out;
    if (result == Z_STREAM_END) {
      break;
    }
    if (result == Z_BUF_ERROR && inflater.stream.avail_out == 0) {
      continue;  // only out of room: grow and go on
    }
    if (result != Z_OK || (inflater.stream.avail_in == 0 && inflater.stream.avail_out != 0)) {
      // A fault in the stream, or the input ended before the end of the stream.
      return std::nullopt;
    }
  }
  out.resize(produced);
  inflater.ready = false;
  if (inflateEnd(&inflater.stream) != Z_OK) {
    return std::nullopt;
  }
  return out;
}
