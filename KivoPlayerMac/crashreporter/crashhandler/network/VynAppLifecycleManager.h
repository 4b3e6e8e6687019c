#pragma once
// VynAppLifecycleManager: turns the application's lifecycle into launch summaries: a cold-start summary at
// start, a hot-start summary at each re-activation after the application resigned active, each carrying
// the last completed active period (kept across runs in the user defaults); it decides when to report.

#include <cstdint>
#include <functional>
#include <vector>

#include "KivoPlayerMac/crashreporter/common/VynInfo.h"
#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynSummaryInfo.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynSummaryInfoHandler.h"
#include "pal/dispatch/DispatchGroup.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/UserDefaults.h"

// The last completed active period.
struct UseInfo {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t length = 0;
  bool unused = false;
};

inline constexpr const char* kVynAppDidCrashedNotification = "com.wexmoor.vyn.appDidCrashedKey";

class VynAppLifecycleManager : public pal::Object {
 public:
  static constexpr const char* kLaunchTimeKey = "com.wexmoor.tavrik.launchtime.key";
  static constexpr const char* kActiveTimeKey = "com.wexmoor.tavrik.activetime.key";
  static constexpr const char* kInactiveTimeKey = "com.wexmoor.tavrik.inactivetime.key";
  static constexpr const char* kDidCrashLastSessionKey = "VynDidCrashLastSession";
  static constexpr std::int64_t kHotStartReportInterval = 21'600'000;  // 6 h in ms
  static constexpr std::size_t kHotStartReportCount = 10;

  // What the manager works with; each empty member means the process-wide one.
  struct Dependencies {
    pal::Ref<VynModelBase> model;
    pal::Ref<VynSummaryInfoHandler> handler;
    pal::Ref<VynInfo> info;
    pal::NotificationCenter* center = nullptr;
    pal::UserDefaults* defaults = nullptr;
    // ms since 1970.
    std::function<std::int64_t()> now;
  };

  static pal::Ref<VynAppLifecycleManager> sharedManager();
  static pal::Ref<VynAppLifecycleManager> create();
  static pal::Ref<VynAppLifecycleManager> create(Dependencies dependencies);

  void start();
  void receivedEventNotification(const pal::Notification& notification);
  void receivedAppDidCrashedNotification(const pal::Notification& notification);
  std::int64_t currentTimeInterval() const;

  void reportColdStart();
  void hotStart();
  void recordEvent();
  void recordPrevUseTime();
  pal::Ref<VynSummaryInfo> createSummaryInfo();
  void reportEvents();
  void didEnterBackgroundHandler();
  void didBecomeActiveHandler();
  void willEnterForegroundHandler() {}
  void didFinishLaunchingHandler() {}

  pal::Value objFromUserDefault(const std::string& key) const;
  void saveToUserDefaultWithObj(const pal::Value& value, const std::string& key);

  bool isColdStart() const { return coldStart_; }
  void setColdStart(bool cold) { coldStart_ = cold; }
  bool started() const { return started_; }
  void setStarted(bool started) { started_ = started; }
  const UseInfo& pUseInfo() const { return pUseInfo_; }
  void setPUseInfo(UseInfo info) { pUseInfo_ = info; }
  std::int64_t launchTimestamp();
  void setLaunchTimestamp(std::int64_t value);
  std::int64_t activeTimestamp();
  void setActiveTimestamp(std::int64_t value);
  std::int64_t inActiveTimestamp();
  void setInActiveTimestamp(std::int64_t value);

  // Waits until the background count of stored summaries that follows a hot start has run (its report,
  // if any, is then queued on the main queue).
  void waitForBackgroundChecks();

  std::string className() const override { return "VynAppLifecycleManager"; }

 private:
  std::int64_t storedTimestamp(std::int64_t& field, const char* key);
  void storeTimestamp(std::int64_t& field, const char* key, std::int64_t value);

  Dependencies deps_;
  std::int64_t launchTimestamp_ = 0;
  std::int64_t activeTimestamp_ = 0;
  std::int64_t inActiveTimestamp_ = 0;
  bool coldStart_ = true;
  bool started_ = false;
  UseInfo pUseInfo_;
  std::vector<pal::ObservationToken> observations_;
  pal::DispatchGroup backgroundChecks_;
};
