#pragma once
// VynLocalStrategy: the service's strategy for this installation (reporting switches, report addresses,
// body keys, further settings), with built-in defaults until one arrives; it reads itself from the body of
// an answer with command 510 and is kept on disk as an archived record.

#include <cstdint>
#include <optional>
#include <string>

#include "KivoPlayerMac/crashreporter/common/model/VynLocalObjInitWithPovProtocol.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalObject.h"

class VynLocalStrategy : public VynLocalObject, public VynLocalObjInitWithPovProtocol {
 public:
  static constexpr const char* kArchiveClassName = "VynLocalStrategy";
  static constexpr std::int32_t kCommand = 510;

  // The defaults: every switch on, empty report addresses, the default endpoint for the https ones, the
  // configured body keys, and a value map holding "B1" = YES.
  VynLocalStrategy();

  static const VynArchiveClass& strategyClass();
  const VynArchiveClass& archiveClass() const override { return strategyClass(); }

  // Fills the strategy from the body. A body that does not decode leaves every value as it was and answers
  // false, so the answer carries no strategy at all (a damaged reply must not pass for the defaults).
  bool initLocalObjWithPovBuffer(analyticskel::ZweInputStream& in) override;

  // Same object: YES; otherwise the switches, the two plain addresses, the keys, the update time and both
  // value maps (which must be present) decide. The https addresses are not compared.
  bool isEqual(const VynLocalStrategy* other) const;

  // The reason text for a strategy status of an answer header.
  static std::string reasonDesc(const std::optional<std::string>& status);
  // Uses the shared environment model's strategy status.
  std::string description() const override;
  std::string descriptionWithStatus(const std::optional<std::string>& status) const;
  std::string debugDescription() const;

  VYN_PROPERTY(std::optional<std::string>, encKey, setEncKey);
  VYN_PROPERTY(std::optional<std::string>, encPubKey, setEncPubKey);
  VYN_PROPERTY(bool, enable, setEnable) = true;
  VYN_PROPERTY(bool, userInfoEnable, setUserInfoEnable) = true;
  VYN_PROPERTY(bool, queryEnable, setQueryEnable) = true;
  VYN_PROPERTY(std::optional<std::string>, url, setUrl);
  VYN_PROPERTY(std::optional<std::string>, expUrl, setExpUrl);
  // "B1".."B10" (stall monitor), "isMerge" = "true" (merging of repeated crashes).
  VYN_PROPERTY(std::optional<pal::Dictionary>, valueMap, setValueMap);
  VYN_PROPERTY(std::int64_t, strategylastUpdateTime, setStrategylastUpdateTime) = 0;
  VYN_PROPERTY(std::optional<std::string>, httpsUrl, setHttpsUrl);
  VYN_PROPERTY(std::optional<std::string>, httpsExpUrl, setHttpsExpUrl);
};
