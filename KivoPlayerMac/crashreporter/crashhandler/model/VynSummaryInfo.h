#pragma once
// VynSummaryInfo: one launch summary (a cold or hot start, or a change of user), kept on disk until the
// summary upload sends it; vyn::SummaryInfo is its form on the wire.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "KivoPlayerMac/crashreporter/common/network/ZweStructBase.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalObject.h"

namespace vyn {

class SummaryInfo : public analyticskel::ZweStructBase {
 public:
  std::int64_t startTime = 0;
  std::int8_t startType = 0;
  std::string userid;
  std::string proc;
  std::string sessionId;
  std::map<std::string, std::string> valueMap;
  std::string gatewayIp;
  std::int8_t coldStart = 1;

  void writeTo(analyticskel::ZweOutputStream& os) const override;
};

}  // namespace vyn

class VynSummaryInfo : public VynLocalObject {
 public:
  static constexpr const char* kArchiveClassName = "VynSummaryInfo";
  static const VynArchiveClass& summaryClass();
  const VynArchiveClass& archiveClass() const override { return summaryClass(); }

  void createPOVModel(vyn::SummaryInfo& model) const;
  std::string description() const override;

  VYN_PROPERTY(std::int64_t, startTime, setStartTime) = 0;
  // 1 cold start, 2 hot start; only the low 8 bits are sent.
  VYN_PROPERTY(std::int32_t, startType, setStartType) = 0;
  VYN_PROPERTY(std::optional<std::string>, userid, setUserid);
  VYN_PROPERTY(std::optional<std::string>, proc, setProc);
  VYN_PROPERTY(std::optional<std::string>, sessionId, setSessionId);
  VYN_PROPERTY(std::optional<std::string>, gatewayIp, setGatewayIp);
  VYN_PROPERTY(bool, coldStart, setColdStart) = false;
  VYN_PROPERTY(VynStringMap, valueMap, setValueMap);
};
