#pragma once
// VynUserInfoPackage: the body of command 640, a batch of launch summaries with the process name, the
// device id and device and application values; vyn::UserInfoPackage is its form on the wire.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/model/VynObjTransToZweBufferProtocol.h"
#include "KivoPlayerMac/crashreporter/common/network/ZweStructBase.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynSummaryInfo.h"
#include "pal/foundation/Object.h"

namespace vyn {

class UserInfoPackage : public analyticskel::ZweStructBase {
 public:
  std::int8_t type = 0;
  std::string proceName;
  std::string deviceId;
  std::vector<SummaryInfo> summaryInfos;
  std::map<std::string, std::string> valueMap;

  void writeTo(analyticskel::ZweOutputStream& os) const override;
};

}  // namespace vyn

class VynUserInfoPackage : public pal::Object, public VynObjTransToZweBufferProtocol {
 public:
  static constexpr std::int32_t kCommand = 640;

  // Writes the package's fields 0 to 4 at the top level.
  void setDataToBuffer(analyticskel::BufferWriter& writer) override;
  void createPOVModel(vyn::UserInfoPackage& model) const;
  std::string description() const override;
  std::string className() const override { return "VynUserInfoPackage"; }

  VYN_PROPERTY(std::int32_t, type, setType) = 0;
  VYN_PROPERTY(std::optional<std::string>, proceName, setProceName);
  VYN_PROPERTY(std::optional<std::string>, deviceId, setDeviceId);
  VYN_PROPERTY(VynStringMap, valueMap, setValueMap);
  VYN_PROPERTY(std::optional<std::vector<pal::Ref<VynSummaryInfo>>>, summaryInfos, setSummaryInfos);
};
