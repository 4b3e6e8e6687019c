/*
 * Stands in for the real header environment in the header tests. Getters return public fields that
 * a test may change before it builds a package, while the two setters append to lists, so a test
 * can check which values a response handed back, how often and in what order. The two sides are
 * separate: a recorded update does not change what a getter returns.
 */
#pragma once
// A header environment with settable facts that records what answers hand back.

#include <cstdint>
#include <string>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/model/VynHeaderEnvironment.h"

namespace crashtest {

class FakeHeaderEnvironment : public VynHeaderEnvironment {
 public:
  // The defaults are short because HeaderPackagesTest spells them out byte by byte; changing one
  // changes the expected header there.
  std::string appIdValue = "a";
  std::string bundleIdValue = "b";
  std::string appVersionValue = "1(2)";
  std::string channelValue;
  std::string sdkVersionValue = "2.2.4.3";
  std::string modelValue = "m";
  std::string osValue = "o";
  std::string useridValue = "u";
  std::string openudidValue = "d";
  std::string sessionIdValue = "s";
  std::string norbiValue = "n";
  std::string idfvValue;
  std::string apnValue;
  // Zero is encoded as a bare head byte without a payload.
  std::int64_t strategyTime = 0;

  std::vector<std::string> norbiUpdates;
  std::vector<std::string> statusUpdates;

  std::string appId() const override { return appIdValue; }
  std::string bundleId() const override { return bundleIdValue; }
  std::string appVersion() const override { return appVersionValue; }
  std::string channel() const override { return channelValue; }
  std::string sdkVersion() const override { return sdkVersionValue; }
  std::string hardwareModel() const override { return modelValue; }
  std::string osVer() const override { return osValue; }
  std::string userid() const override { return useridValue; }
  std::string openudid() const override { return openudidValue; }
  std::string sessionId() const override { return sessionIdValue; }
  std::string norbi() const override { return norbiValue; }
  std::string idfv() const override { return idfvValue; }
  std::string networkAPN() const override { return apnValue; }
  std::int64_t strategyLastUpdateTime() const override { return strategyTime; }
  void setNorbi(const std::string& norbi) override { norbiUpdates.push_back(norbi); }
  void setStrategyStatus(const std::string& status) override { statusUpdates.push_back(status); }
};

}  // namespace crashtest
