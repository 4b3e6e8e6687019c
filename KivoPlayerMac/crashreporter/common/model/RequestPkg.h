/*
 * Plain data carried from VynRequestPackage, which fills it, to the packet, which stores it.
 * Nineteen values are members here; the other five tags are constants supplied by writeTo.
 */
#pragma once
// vyn::RequestPkg: the request header structure; all 24 fields go out on every request, in tag order.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/network/ZweStructBase.h"

namespace vyn {

class RequestPkg : public analyticskel::ZweStructBase {
 public:
  static std::string typeName() { return "vyn.RequestPkg"; }

  std::int32_t platformId = 0;
  std::string productId;
  std::string bundleId;
  std::string productVersion;
  std::string channel;
  std::string sdkVersion;
  std::int32_t cmd = 0;
  // Holds the body's plain encoding after createPOVModel, then the compressed and enciphered bytes
  // once VynReqDataPackage has transformed it.
  std::vector<std::uint8_t> sBuffer;
  std::string model;
  std::string hardwareOs;
  std::map<std::string, std::string> reserved;
  std::string sessionId;
  std::int64_t strategylastUpdateTime = 0;
  std::string sdkId;
  std::string deviceId;
  std::string apn;
  std::string norbi;
  std::string networkType;
  std::string idfv;

  void writeTo(analyticskel::ZweOutputStream& os) const override;
};

}  // namespace vyn
