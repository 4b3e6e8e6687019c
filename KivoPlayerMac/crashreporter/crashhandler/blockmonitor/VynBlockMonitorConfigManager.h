#pragma once
// VynBlockMonitorConfigManager: the stall monitor's switches and limits as the service strategy sends them
// (value-map keys "B1" to "B10"), the stall timeout the application may set, and today's counters of sent
// stall reports ("BlockTodayConfig.plist": reports and kilobytes per network type) that bound the next run.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/Value.h"

class VynBlockMonitorConfigManager {
 public:
  static VynBlockMonitorConfigManager& sharedManager();
  // Counters kept in memory only.
  VynBlockMonitorConfigManager() = default;
  // Counters read from and written to the property list at the path, asked for when first needed.
  using PathSource = std::function<std::filesystem::path()>;
  explicit VynBlockMonitorConfigManager(PathSource todayConfigPath);

  // Counter keys.
  static constexpr const char* kTodayKey = "block_today_config";
  static constexpr const char* kMobileCount = "B7";
  static constexpr const char* kMobileTraffic = "B8";
  static constexpr const char* kWifiCount = "B9";
  static constexpr const char* kWifiTraffic = "B10";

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

  // Today's counters, once per process: a file of another day (or none) starts them empty for today.
  void loadTodayConfig();
  // Seconds from 1970 to 00:00 GMT of the current GMT day, as decimal text.
  static std::string keyOfToday();
  // The byte budget of the next stall-report run; 0 when today's limits are used up.
  std::int64_t isLimitToReport();
  std::int64_t isLimitToReport(bool networkReachable, bool wifiAvailable);
  // A counter's value; 0 when missing, for an empty key or while no counters are loaded.
  std::int64_t configValueForKey(const std::string& key) const;
  // Books a sent report: network type 0 Wi-Fi, 1 another network; a negative type or no bytes books nothing.
  void updateTodayConfig(std::int64_t bytes, std::int64_t networkType);
  // Test override of the network type (stored as type plus one; 0 sets nothing).
  void testNetworkType(std::uint64_t typePlusOne);
  // Waits for the counters' pending writes (tests).
  void waitForPendingWrites();

 private:
  std::int64_t counterLocked(const std::string& key) const;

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
  std::uint64_t testNetworkType_ = 0;
  PathSource todayConfigPath_;
  std::optional<std::map<std::string, std::string>> todayConfig_;
  // Counters are written off the caller's thread, one write after another.
  pal::Ref<pal::DispatchQueue> writeQueue_ = pal::DispatchQueue::makeSerial("com.wexmoor.vyn.blockconfig");
};
