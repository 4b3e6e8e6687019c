/*
 * Turns a packet into bytes in two layers and back. Encoding first puts the attribute map into
 * sBuffer, then writes the packet fields that carry it, then prefixes the length; decoding takes
 * the same layers off in reverse.
 */
#include "KivoPlayerMac/crashreporter/common/network/UniPacket.h"

#include <atomic>
#include <stdexcept>

namespace analyticspov {

void UniPacket::doEncode(analyticskel::BufferWriter& writer) {
  if (sServantName.empty()) {
    throw std::runtime_error("ServantName must not be empty");
  }
  if (sFuncName.empty()) {
    throw std::runtime_error("FuncName must not be empty");
  }
  writer.reset();
  analyticskel::ZweOutputStream os(writer);
  os.write(data_, 0);
  // The same writer serves both layers, so the encoded map must be copied out before the reset
  // discards it.
  sBuffer = writer.bytes();
  writer.reset();
  writeTo(os);
}

void UniPacket::encode(std::string& out) {
  doEncode(writer_);
  // The length counts its own four bytes: a 300-byte body gives 304, sent as 00 00 01 30.
  const std::size_t total = writer_.getLength() + 4;
  out.clear();
  out.reserve(total);
  for (int shift = 24; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((total >> shift) & 0xFF));
  }
  out.append(reinterpret_cast<const char*>(writer_.getBuffer()), writer_.getLength());
}

void UniPacket::decode(const void* bytes, std::size_t length) {
  if (bytes == nullptr || length <= 3) {
    throw std::runtime_error("packet length too short");
  }
  analyticskel::ZweInputStream is(static_cast<const std::uint8_t*>(bytes) + 4, length - 4);
  readFrom(is);
  // sBuffer is filled by readFrom, so the attribute map can be decoded only after it.
  analyticskel::ZweInputStream attributes(sBuffer.data(), sBuffer.size());
  attributes.read(data_, 0, true);
}

std::int32_t UniPacket::nextRequestId() {
  static std::atomic<std::int32_t> counter{0};
  return counter.fetch_add(1);
}

}  // namespace analyticspov
