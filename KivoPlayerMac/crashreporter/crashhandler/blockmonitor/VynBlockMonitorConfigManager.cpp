/*
 * Keeps the stall monitor's settings and the daily usage counters that limit stall reports. A
 * strategy arrives as a text map, is parsed into the fields under one mutex, and may then start or
 * stop the monitor and the reporter on the main queue. The counters are loaded on first need,
 * changed in memory under the same mutex, and written as a snapshot on a serial queue. The mutex
 * is not recursive, so public methods that lock must be called with it released.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorConfigManager.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <sstream>
#include <thread>

#include "KivoPlayerMac/crashreporter/common/VynInfo.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockReportManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynSandboxManager.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/FileUtils.h"
#include "pal/foundation/PropertyList.h"
#include "pal/foundation/StringUtils.h"

namespace {

std::string threadText() {
  std::ostringstream text;
  text << std::this_thread::get_id();
  return text.str();
}

}  // namespace

// The path source is a callable, so building the manager does not touch the sandbox; the path is
// asked for when counters are loaded and again at each write.
VynBlockMonitorConfigManager& VynBlockMonitorConfigManager::sharedManager() {
  static auto* manager = new VynBlockMonitorConfigManager(
      [] { return VynSandboxManager::sharedManager().filePathOfTodayConfig(); });  // lives for the process
  return *manager;
}

VynBlockMonitorConfigManager::VynBlockMonitorConfigManager(PathSource todayConfigPath)
    : todayConfigPath_(std::move(todayConfigPath)) {}

// Produces the form updateStrategy() parses: it compares switches with the text "1" and reads
// limits as decimal text.
std::map<std::string, std::string> VynBlockMonitorConfigManager::textMap(const pal::Dictionary& values) {
  std::map<std::string, std::string> texts;
  for (const auto& [key, value] : values) {
    if (const std::string* text = value.asString()) {
      texts[key] = *text;
    } else if (value.isInteger() || value.isBool()) {
      texts[key] = std::to_string(value.intValue());
    }
  }
  return texts;
}

void VynBlockMonitorConfigManager::updateStrategy(const std::map<std::string, std::string>& valueMap,
                                                  bool effectiveImmediately) {
  if (valueMap.empty()) {
    return;
  }
  const auto text = [&](const char* key) -> const std::string* {
    const auto found = valueMap.find(key);
    return found == valueMap.end() ? nullptr : &found->second;
  };
  // A missing key keeps the field's current value. A key that is present always overwrites it, and
  // strtoull yields 0 for text that does not start with a number.
  const auto take = [&](const char* key, std::uint64_t& field) {
    if (const std::string* value = text(key)) {
      field = std::strtoull(value->c_str(), nullptr, 10);
    }
  };
  {
    std::lock_guard lock(mutex_);
    // The switches do not keep earlier values: a map without "B1" turns the monitor off even if an
    // earlier map turned it on. The limits behave the other way round and survive while their
    // switch is off.
    monitorEnable_ = text("B1") && *text("B1") == "1";
    reporterEnable_ = text("B2") && *text("B2") == "1";
    if (monitorEnable_) {
      take("B3", blockTimeout_);
      take("B4", blockCpuRatio_);
    }
    if (reporterEnable_) {
      take("B5", reportCountLimitFor2G_);
      take("B6", reportTrafficLimitFor2G_);
      take("B7", reportCountLimitFor3G_);
      take("B8", reportTrafficLimitFor3G_);
      take("B9", reportCountLimitForWiFi_);
      take("B10", reportTrafficLimitForWiFi_);
    }
  }
  // Runs after the lock scope has closed, because loadTodayConfig(), description() and
  // isMonitorEnable() each lock the same mutex and would deadlock inside it.
  loadTodayConfig();
  VynLog::info("BlockMonitorConfig: update the strategy: " + description());
  if (effectiveImmediately) {
    VynLog::info("BlockMonitorConfig: effective the monitor in the thread " + threadText());
    // The switch is read now and captured by value, so the queued block acts on this strategy even
    // if another one arrives before it runs.
    const bool monitorAllowed = isMonitorEnable();
    pal::DispatchQueue::main()->async([monitorAllowed] {
      // The monitor's and the reporter's own switches decide whether a start really starts.
      if (monitorAllowed) {
        VynBlockMonitorManager::sharedManager().start();
        VynBlockReportManager::sharedManager().start();
      } else {
        VynBlockMonitorManager::sharedManager().stop();
        VynBlockReportManager::sharedManager().stop();
      }
    });
  }
}

bool VynBlockMonitorConfigManager::isMonitorEnable() const {
  std::lock_guard lock(mutex_);
  return monitorEnable_;
}

bool VynBlockMonitorConfigManager::isReporterEnable() const {
  std::lock_guard lock(mutex_);
  return reporterEnable_;
}

double VynBlockMonitorConfigManager::runloopTimeout() const {
  std::lock_guard lock(mutex_);
  // Values are in milliseconds until the final factor of 1000. A user value of 499 counts as not
  // set and falls back to the strategy, by default 2500 ms or 2,500,000 microseconds; a user value
  // of 20000 is capped at 15000 ms.
  const double milliseconds = userRunloopTimeout_ >= 500 ? std::min(userRunloopTimeout_, 15000.0)
                                                         : static_cast<double>(blockTimeout_);
  return milliseconds * 1000;
}

double VynBlockMonitorConfigManager::userRunloopTimeout() const {
  std::lock_guard lock(mutex_);
  return userRunloopTimeout_;
}

void VynBlockMonitorConfigManager::setUserRunloopTimeout(double milliseconds) {
  std::lock_guard lock(mutex_);
  userRunloopTimeout_ = milliseconds;
}

std::string VynBlockMonitorConfigManager::description() const {
  std::lock_guard lock(mutex_);
  const auto u = [](std::uint64_t value) { return static_cast<unsigned long>(value); };
  // With the defaults this reads "{1, 1, {2500, 80}, {[8, 256], [10, 512], [15, 1024]}}": the two
  // switches, timeout and CPU ratio, then a count and traffic pair each for 2G, 3G and Wi-Fi.
  return pal::format("{%d, %d, {%lu, %lu}, {[%lu, %lu], [%lu, %lu], [%lu, %lu]}}", monitorEnable_ ? 1 : 0,
                     reporterEnable_ ? 1 : 0, u(blockTimeout_), u(blockCpuRatio_), u(reportCountLimitFor2G_),
                     u(reportTrafficLimitFor2G_), u(reportCountLimitFor3G_), u(reportTrafficLimitFor3G_),
                     u(reportCountLimitForWiFi_), u(reportTrafficLimitForWiFi_));
}

// ---- Today's counters ----

std::string VynBlockMonitorConfigManager::keyOfToday() {
  const std::time_t now = std::time(nullptr);
  // Subtracting the remainder rounds down to a multiple of 86400 seconds: 90000 gives 86400, the
  // start of the second day of 1970.
  return pal::format("%lld", static_cast<long long>(now - now % 86400));
}

// Checks, loads and checks again: the path source and the file read run without the mutex, so
// other threads are not held up by disk access.
void VynBlockMonitorConfigManager::loadTodayConfig() {
  std::optional<std::filesystem::path> path;
  {
    std::lock_guard lock(mutex_);
    if (todayConfig_) {
      return;
    }
  }
  if (todayConfigPath_) {
    path = todayConfigPath_();
  }
  std::map<std::string, std::string> counters;
  const std::string today = keyOfToday();
  // A new counters file is empty: nothing to read yet.
  if (path && pal::FileUtils::fileSize(*path).value_or(0) > 0) {
    if (const auto value = pal::PropertyList::readFile(*path); value && value->isDictionary()) {
      for (const auto& [key, entry] : *value->asDictionary()) {
        // Entries that are not text are dropped, matching the writer, which stores every counter
        // as text.
        if (const std::string* text = entry.asString()) {
          counters[key] = *text;
        }
      }
    }
  }
  const auto day = counters.find(kTodayKey);
  // The stored day is part of the counters themselves, so a stale, unreadable or missing file all
  // end in the same fresh map holding only today's key.
  if (day == counters.end() || day->second != today) {
    counters.clear();  // another day's counters (or none): today starts empty
    counters[kTodayKey] = today;
  }
  std::lock_guard lock(mutex_);
  // Two threads may both have read the file; the first to get here wins, so counts already booked
  // on top of its map are not overwritten.
  if (!todayConfig_) {
    todayConfig_ = std::move(counters);
  }
}

// The caller must hold mutex_, since this reads todayConfig_ without locking.
std::int64_t VynBlockMonitorConfigManager::counterLocked(const std::string& key) const {
  if (key.empty() || !todayConfig_) {
    return 0;
  }
  const auto found = todayConfig_->find(key);
  return found == todayConfig_->end() ? 0 : std::strtoll(found->second.c_str(), nullptr, 10);
}

std::int64_t VynBlockMonitorConfigManager::configValueForKey(const std::string& key) const {
  std::lock_guard lock(mutex_);
  return counterLocked(key);
}

std::int64_t VynBlockMonitorConfigManager::isLimitToReport() {
  return isLimitToReport(VynInfo::isNetworkReachable(), VynInfo::isWIFIAvailable());
}

std::int64_t VynBlockMonitorConfigManager::isLimitToReport(bool networkReachable, bool wifiAvailable) {
  std::lock_guard lock(mutex_);
  if (!networkReachable) {
    // Without a network the counters are not consulted and the mobile limit applies: by default
    // 512 KB, or 524288 bytes.
    return static_cast<std::int64_t>(reportTrafficLimitFor3G_) * 1024;
  }
  const bool wifi = wifiAvailable;
  const std::int64_t count = counterLocked(wifi ? kWifiCount : kMobileCount);
  const std::int64_t traffic = counterLocked(wifi ? kWifiTraffic : kMobileTraffic);
  const auto countLimit = static_cast<std::int64_t>(wifi ? reportCountLimitForWiFi_ : reportCountLimitFor3G_);
  const auto trafficLimit =
      static_cast<std::int64_t>(wifi ? reportTrafficLimitForWiFi_ : reportTrafficLimitFor3G_);
  // While reports remain for today, the traffic used so far plays no part and the full limit for
  // one report is returned.
  if (count < countLimit) {
    return trafficLimit * 1024;
  }
  // Once the count is used up, traffic left from the day's total still allows more. With Wi-Fi
  // defaults the total is 15 * 1024 = 15360 KB; after 15 reports using 9000 KB, 6360 KB remain.
  // The result is then the full limit for one report, 1048576 bytes, not the remainder.
  const std::int64_t residual = countLimit * trafficLimit - traffic;
  if (residual > 0) {
    if (wifi) {
      VynLog::warn(pal::format("WiFi residual traffic: %ld", static_cast<long>(residual)));
    }
    return trafficLimit * 1024;
  }
  return 0;
}

void VynBlockMonitorConfigManager::testNetworkType(std::uint64_t typePlusOne) {
  if (typePlusOne != 0) {
    std::lock_guard lock(mutex_);
    // The offset leaves 0 free to mean no override: 1 stands for type 0 (Wi-Fi) and 2 for type 1.
    testNetworkType_ = typePlusOne;
  }
}

void VynBlockMonitorConfigManager::updateTodayConfig(std::int64_t bytes, std::int64_t networkType) {
  if (bytes < 1 || networkType < 0) {
    return;
  }
  // Must come before the block below, which dereferences todayConfig_ without testing it. Once
  // loaded, the map is not reset.
  loadTodayConfig();
  pal::Dictionary copy;
  {
    std::lock_guard lock(mutex_);
    const std::int64_t type =
        testNetworkType_ != 0 ? static_cast<std::int64_t>(testNetworkType_) - 1 : networkType;
    // Types other than 0 and 1 select no counter; the unchanged counters are still written out.
    const char* countKey = type == 1 ? kMobileCount : type == 0 ? kWifiCount : nullptr;
    const char* trafficKey = type == 1 ? kMobileTraffic : type == 0 ? kWifiTraffic : nullptr;
    if (countKey != nullptr) {
      const auto count = static_cast<unsigned long>(counterLocked(countKey) + 1);
      // Traffic is booked in whole kilobytes, rounded down: 3000 bytes add 2, and 500 bytes add 0
      // while still counting as one report.
      const auto traffic = static_cast<unsigned long>(counterLocked(trafficKey) + bytes / 1024);
      (*todayConfig_)[countKey] = pal::format("%lu", count);
      (*todayConfig_)[trafficKey] = pal::format("%lu", traffic);
    }
    // The snapshot is taken under the lock so that the queued write does not touch the live map
    // from another thread.
    for (const auto& [key, value] : *todayConfig_) {
      copy[key] = pal::Value(value);
    }
  }
  if (!todayConfigPath_) {
    return;
  }
  const std::filesystem::path path = todayConfigPath_();
  writeQueue_->async([path, copy = std::move(copy)] {
    pal::PropertyList::writeFile(path, pal::Value(copy), pal::PropertyListFormat::Xml);
  });
}

void VynBlockMonitorConfigManager::waitForPendingWrites() {
  // An empty synchronous block on a serial queue returns only after the blocks queued before it
  // have finished.
  writeQueue_->sync([] {});
}
