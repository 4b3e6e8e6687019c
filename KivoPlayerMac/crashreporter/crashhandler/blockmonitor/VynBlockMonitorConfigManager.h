#pragma once
// VynBlockMonitorConfigManager: the stall monitor's switches and limits as the service strategy sends them
// (value-map keys "B1" to "B10"), and the stall timeout the application may set.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "pal/foundation/Value.h"

class VynBlockMonitorConfigManager {
 public:
  static VynBlockMonitorConfigManager& sharedManager();
  VynBlockMonitorConfigManager() = default;

  // Takes "B1"/"B2" always (absent or not "1": off) and the limits only while their switch is on; an
  // empty map changes nothing. Effective immediately, the monitor then starts or stops on the main queue.
  void updateStrategy(const std::map<std::string, std::string>& valueMap, bool effectiveImmediately = false);
  // A strategy's value map: texts as they are, numbers as decimal integers, other values left out.
  static std::map<std::string, std::string> textMap(const pal::Dictionary& values);

  bool isMonitorEnable() const;
  bool isReporterEnable() const;
  // The stall timeout in microseconds: the application's (at least 500 ms, at most 15000 ms) when it set
  // one, else the strategy's.
  double runloopTimeout() const;
  double userRunloopTimeout() const;
  void setUserRunloopTimeout(double milliseconds);
  std::string description() const;

 private:
  mutable std::mutex mutex_;
  bool monitorEnable_ = true;
  bool reporterEnable_ = true;
  std::uint64_t blockTimeout_ = 2500;
  std::uint64_t blockCpuRatio_ = 80;
  std::uint64_t reportCountLimitFor2G_ = 8;
  std::uint64_t reportTrafficLimitFor2G_ = 256;
  std::uint64_t reportCountLimitFor3G_ = 10;
  std::uint64_t reportTrafficLimitFor3G_ = 512;
  std::uint64_t reportCountLimitForWiFi_ = 15;
  std::uint64_t reportTrafficLimitForWiFi_ = 1024;
  double userRunloopTimeout_ = 0;
};
