#pragma once
// VynResponsePackage: the response header as an object, built from the decoded vyn::ResponsePkg; its
// body becomes a model object through the command registry. The device-identifier service id and the
// strategy status go on to the environment when they change.

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "KivoPlayerMac/crashreporter/common/model/VynHeaderEnvironment.h"
#include "KivoPlayerMac/crashreporter/common/model/ResponsePkg.h"
#include "pal/foundation/Object.h"

class VynResponsePackage : public pal::Object {
 public:
  static constexpr std::uint64_t kNetworkTypeUnknown = std::numeric_limits<std::uint64_t>::max();

  // Uses the shared environment (none: the values are only kept here).
  static pal::Ref<VynResponsePackage> responsePackageWithPOVModel(const vyn::ResponsePkg& model);
  static pal::Ref<VynResponsePackage> responsePackageWithPOVModel(
      const vyn::ResponsePkg& model,
      std::shared_ptr<VynHeaderEnvironment> environment);

  std::string className() const override { return "VynResponsePackage"; }

  std::int8_t result() const { return result_; }
  void setResult(std::int8_t v) { result_ = v; }
  std::int32_t cmd() const { return cmd_; }
  void setCmd(std::int32_t v) { cmd_ = v; }
  const pal::Ref<pal::Object>& sBuffer() const { return sBuffer_; }
  void setSBuffer(pal::Ref<pal::Object> v) { sBuffer_ = std::move(v); }
  const std::optional<std::string>& gateWayIp() const { return gateWayIp_; }
  void setGateWayIp(std::optional<std::string> v) { gateWayIp_ = std::move(v); }
  std::int64_t serverTime() const { return serverTime_; }
  void setServerTime(std::int64_t v) { serverTime_ = v; }
  const std::optional<std::string>& norbi() const { return norbi_; }
  // A value that is present and differs from the current one also goes to the environment.
  void setNorbi(std::optional<std::string> v);
  const std::optional<std::string>& status() const { return status_; }
  // A value that is present and differs from the current one also goes to the environment.
  void setStatus(std::optional<std::string> v);
  std::uint64_t networkType() const { return networkType_; }
  void setNetworkType(std::uint64_t v) { networkType_ = v; }

 private:
  std::shared_ptr<VynHeaderEnvironment> environment_;
  std::int8_t result_ = 0;
  std::int32_t cmd_ = 0;
  pal::Ref<pal::Object> sBuffer_;
  std::optional<std::string> gateWayIp_;
  std::int64_t serverTime_ = 0;
  std::optional<std::string> norbi_;
  std::optional<std::string> status_;
  std::uint64_t networkType_ = kNetworkTypeUnknown;
};
