#pragma once
// analyticskel::RequestPacket: the packet fields that frame every request to and answer from the
// crash-report service (version, ids, servant and function names, the encoded attribute buffer, maps).

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/network/ZweStructBase.h"

namespace analyticskel {

class RequestPacket : public ZweStructBase {
 public:
  std::int16_t iVersion = 2;
  std::int8_t cPacketType = 0;
  std::int32_t iMessageType = 0;
  std::int32_t iRequestId = 0;
  std::string sServantName;
  std::string sFuncName;
  std::vector<std::uint8_t> sBuffer;
  std::int32_t iTimeout = 0;
  std::map<std::string, std::string> context;
  std::map<std::string, std::string> status;

  void writeTo(ZweOutputStream& os) const override;
  // Reads an answer's fields without resetting first: a field the answer leaves out keeps its value.
  void readFrom(ZweInputStream& is) override;
};

}  // namespace analyticskel
