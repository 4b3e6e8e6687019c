#pragma once
// analyticspov::UniPacket: one request or answer of the crash-report service: a four-byte big-endian
// length (counting itself), then the packet fields, whose buffer carries the attribute map.

#include <cstddef>
#include <cstdint>
#include <string>

#include "KivoPlayerMac/crashreporter/common/network/RequestPacket.h"
#include "KivoPlayerMac/crashreporter/common/network/UniAttribute.h"

namespace analyticspov {

class UniPacket : public UniAttribute, public analyticskel::RequestPacket {
 public:
  // Writes the whole packet into out, replacing its contents. Raises std::runtime_error for an empty
  // servant or function name.
  void encode(std::string& out);
  // Writes the packet fields (with the attribute map in the buffer) without the length.
  void doEncode(analyticskel::BufferWriter& writer);
  // Reads the packet fields and the attribute map. The length prefix is not examined; fewer than 4
  // bytes raise std::runtime_error("packet length too short").
  void decode(const void* bytes, std::size_t length);

  // The process-wide request counter: answers the current value and advances it, atomically.
  static std::int32_t nextRequestId();
};

}  // namespace analyticspov
