#pragma once
// vyn::VynStrategy and vyn::VynSecurity: the body of an answer with command 510 (read at the top level of
// the body) and its nested key structure. Writing is what the service (and a test service) does.

#include <cstdint>
#include <map>
#include <string>

#include "KivoPlayerMac/crashreporter/common/network/ZweStructBase.h"

namespace vyn {

class VynSecurity : public analyticskel::ZweStructBase {
 public:
  std::string encKey;
  std::string encPubKey;

  void writeTo(analyticskel::ZweOutputStream& os) const override;
  void readFrom(analyticskel::ZweInputStream& is) override;
  void resetDefautlt() override;
};

class VynStrategy : public analyticskel::ZweStructBase {
 public:
  bool enable = true;
  bool userInfoEnable = true;
  bool queryEnable = true;
  std::string url;
  std::string expUrl;
  VynSecurity security;
  std::map<std::string, std::string> valueMap;
  std::int64_t strategylastUpdateTime = 0;
  std::string httpsUrl;
  std::string httpsExpUrl;

  void writeTo(analyticskel::ZweOutputStream& os) const override;
  void readFrom(analyticskel::ZweInputStream& is) override;
  void resetDefautlt() override;
};

}  // namespace vyn
