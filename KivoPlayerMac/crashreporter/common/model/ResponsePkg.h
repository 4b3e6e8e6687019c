#pragma once
// vyn::ResponsePkg: the response header structure (result, command, body and a few facts of the
// service). Reading resets it to its defaults first.

#include <cstdint>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/network/ZweStructBase.h"

namespace vyn {

class ResponsePkg : public analyticskel::ZweStructBase {
 public:
  static std::string typeName() { return "vyn.ResponsePkg"; }

  std::int8_t result = 0;
  std::int32_t cmd = 0;
  std::vector<std::uint8_t> sBuffer;
  std::string gateWayIp;
  std::int64_t serverTime = 0;
  std::string status;
  std::string norbi;

  // Writing is what the service (and a test service) does.
  void writeTo(analyticskel::ZweOutputStream& os) const override;
  void readFrom(analyticskel::ZweInputStream& is) override;
  void resetDefautlt() override;
};

}  // namespace vyn
