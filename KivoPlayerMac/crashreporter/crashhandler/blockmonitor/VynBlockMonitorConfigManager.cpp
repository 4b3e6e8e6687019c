#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorConfigManager.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <thread>

#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorManager.h"
#include "pal/dispatch/DispatchQueue.h"
#include "pal/foundation/StringUtils.h"

namespace {

std::string threadText() {
  std::ostringstream text;
  text << std::this_thread::get_id();
  return text.str();
}

}  // namespace

VynBlockMonitorConfigManager& VynBlockMonitorConfigManager::sharedManager() {
  static auto* manager = new VynBlockMonitorConfigManager();  // lives for the process
  return *manager;
}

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
  const auto take = [&](const char* key, std::uint64_t& field) {
    if (const std::string* value = text(key)) {
      field = std::strtoull(value->c_str(), nullptr, 10);
    }
  };
  {
    std::lock_guard lock(mutex_);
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
  VynLog::info("BlockMonitorConfig: update the strategy: " + description());
  if (effectiveImmediately) {
    VynLog::info("BlockMonitorConfig: effective the monitor in the thread " + threadText());
    const bool monitorAllowed = isMonitorEnable();
    pal::DispatchQueue::main()->async([monitorAllowed] {
      // The monitor's own switches decide whether a start really starts.
      monitorAllowed ? VynBlockMonitorManager::sharedManager().start()
                     : VynBlockMonitorManager::sharedManager().stop();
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
  return pal::format("{%d, %d, {%lu, %lu}, {[%lu, %lu], [%lu, %lu], [%lu, %lu]}}", monitorEnable_ ? 1 : 0,
                     reporterEnable_ ? 1 : 0, u(blockTimeout_), u(blockCpuRatio_), u(reportCountLimitFor2G_),
                     u(reportTrafficLimitFor2G_), u(reportCountLimitFor3G_), u(reportTrafficLimitFor3G_),
                     u(reportCountLimitForWiFi_), u(reportTrafficLimitForWiFi_));
}
