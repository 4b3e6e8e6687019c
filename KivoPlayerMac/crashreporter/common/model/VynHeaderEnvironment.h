#pragma once
// VynHeaderEnvironment: the facts a request header carries (application, device, ids, the current
// strategy's update time) and the values a response header hands back (device-identifier service id,
// strategy status). The environment model implements it; tests give a fake.

#include <cstdint>
#include <memory>
#include <string>

class VynHeaderEnvironment {
 public:
  virtual ~VynHeaderEnvironment() = default;

  // Facts of the environment model; an empty text stands for a value that is not known.
  virtual std::string appId() const = 0;
  virtual std::string bundleId() const = 0;
  virtual std::string appVersion() const = 0;
  virtual std::string channel() const = 0;
  virtual std::string sdkVersion() const = 0;
  virtual std::string hardwareModel() const = 0;
  virtual std::string osVer() const = 0;
  virtual std::string userid() const = 0;
  virtual std::string openudid() const = 0;
  virtual std::string sessionId() const = 0;
  virtual std::string norbi() const = 0;
  virtual std::string idfv() const = 0;
  // The network access point name of the device facts.
  virtual std::string networkAPN() const = 0;
  // Update time of the crash module's current strategy (ms since 1970, 0 when there is none).
  virtual std::int64_t strategyLastUpdateTime() const = 0;

  // Values learnt from the service's answers; the model keeps and persists them.
  virtual void setNorbi(const std::string& norbi) = 0;
  virtual void setStrategyStatus(const std::string& status) = 0;

  // The process-wide environment that headers use when none is given; nullptr until one is installed.
  static void setShared(std::shared_ptr<VynHeaderEnvironment> environment);
  static std::shared_ptr<VynHeaderEnvironment> shared();
};
