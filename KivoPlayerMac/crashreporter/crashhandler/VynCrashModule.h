#pragma once
// VynCrashModule: decides whether crash capture is on (the application's switch and the service strategy's),
// holds that strategy (load, apply, store), chooses the report addresses, makes the user-change summary and
// runs the check for an unexpected end of the previous run. It is the process's crash-module link.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "KivoPlayerMac/crashreporter/common/VynModelBase.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynLocalStrategy.h"
#include "KivoPlayerMac/crashreporter/crashhandler/model/VynSummaryInfo.h"
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashModuleLink.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynCrashHandler.h"
#include "KivoPlayerMac/crashreporter/crashhandler/persist/VynFilePersistHandler.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/UserDefaults.h"

class VynCrashModule : public VynCrashModuleLink, public std::enable_shared_from_this<VynCrashModule> {
 public:
  static constexpr const char* kWentIntoBackgroundSafelyKey = "VynAppWentIntoBackgroundSafely";
  static constexpr const char* kDidReceiveLowMemoryKey = "VynAppDidReceiveLowMemoryNotification";
  static constexpr const char* kDidCrashLastSessionKey = "VynDidCrashLastSession";
  static constexpr const char* kSystemBootTimeKey = "kVynSystemBootTime";
  static constexpr std::size_t kMaxSigkillLogLength = 204800;
  static constexpr std::int32_t kUserChangeStartType = 4;

  using SigkillReportCallback = const char* (*)();

  // What the module works with; each empty member means the process-wide one.
  struct Dependencies {
    std::function<pal::Ref<VynModelBase>()> model;
    std::function<pal::Ref<VynFilePersistHandler>()> store;
    VynCrashHandler* crashHandler = nullptr;
    pal::UserDefaults* defaults = nullptr;
    pal::NotificationCenter* center = nullptr;
    // Boot time in whole seconds since 1970; nothing when it cannot be read.
    std::function<std::optional<std::int64_t>()> bootTime;
    std::function<bool()> debuggerAttached;
  };

  // The process's module, made once; it registers the strategy answer type and installs itself as the
  // shared crash-module link.
  static std::shared_ptr<VynCrashModule> sharedInstance();
  static std::shared_ptr<VynCrashModule> create(Dependencies dependencies);
  explicit VynCrashModule(Dependencies dependencies);

  void enableModule();
  void disableModule();
  bool checkAndEnable();
  bool fetchCrashStrategyFormDB();
  // A strategy from an answer; YES when it was taken (an equal one included).
  bool processStrategyAnswer(const pal::Ref<VynLocalStrategy>& strategy);
  void processStrategy(const pal::Ref<VynLocalStrategy>& strategy) override {
    processStrategyAnswer(strategy);
  }
  void setLocalStrategy(const pal::Ref<VynLocalStrategy>& strategy);
  // Hands the strategy's value map to the stall configuration.
  void applyStallStrategy(const pal::Ref<VynLocalStrategy>& strategy, bool effectiveImmediately);
  void cleanLocalStrategy();
  // The start-up work enable schedules (once per process).
  void startUpWork();

  std::string localUrl() const;
  // Another default endpoint than the settings' (nothing puts the settings' one back).
  void setLocalUrl(std::optional<std::string> url);
  std::string strategyUrl(int kind) const;
  std::optional<std::string> targetUrl(int kind) const override;

  void insertUserChangeSm();
  pal::Ref<VynSummaryInfo> creatSummaryInfo(std::int32_t startType, std::int64_t time);
  void didReceiveAppLifeCycleEvent(const pal::Notification& notification);
  void checkUnexpectedExit();
  bool isCausedBySystemReboot();
  std::optional<std::int64_t> systemBootTime() const;
  void reportUnexpectExit(bool lowMemory);
  void leavingAppSafely();
  void didReceiveMemoryWarning();
  bool isDebuggerAttached();

  // "TracerPid:" of a status file (/proc/self/status): non-zero means a tracer is attached.
  static bool tracerAttached(const std::filesystem::path& status = "/proc/self/status");
  // "btime" of a stat file (/proc/stat), in whole seconds.
  static std::optional<std::int64_t> bootTimeFrom(const std::filesystem::path& stat = "/proc/stat");
  // The last `count` UTF-16 code units of a text, never splitting a character.
  static std::string lastCharacters(const std::string& text, std::size_t count);

  pal::Ref<VynLocalStrategy> localStrategy() const override;
  bool hasLocalDB() const override { return hasLocalDB_.load(); }
  bool userEnabled() const { return userEnabled_.load(); }
  void setUserEnabled(bool enabled) { userEnabled_.store(enabled); }
  bool isATSEnabled() const { return atsEnabled_.load(); }
  void setAtsEnabled(bool enabled) { atsEnabled_.store(enabled); }
  bool isAppUnexpectedTerminatingDetectionEnabled() const { return detectionEnabled_.load(); }
  void setAppUnexpectedTerminatingDetectionEnabled(bool enabled) { detectionEnabled_.store(enabled); }
  void setSigkillReportCallback(SigkillReportCallback callback) { sigkillCallback_.store(callback); }
  bool crashModuleEnabled() const { return crashModuleEnabled_.load(); }
  bool vynStarted() const { return vynStarted_.load(); }
  bool didCheckUnexpectedExit() const { return didCheckUnexpectedExit_.load(); }

 private:
  pal::Ref<VynModelBase> model() const;
  pal::Ref<VynFilePersistHandler> store() const;
  VynCrashHandler& crashHandler() const;
  pal::UserDefaults& defaults() const;
  pal::NotificationCenter& center() const;
  void registObserver();
  void unregistObserver();

  Dependencies deps_;
  mutable std::recursive_mutex mutex_;  // the module's lock
  std::atomic<bool> userEnabled_{true};
  pal::Ref<VynLocalStrategy> localStrategy_;
  std::atomic<bool> hasLocalDB_{false};
  std::atomic<bool> hasSyncServer_{false};
  std::atomic<bool> atsEnabled_{true};
  std::atomic<bool> detectionEnabled_{false};
  std::atomic<bool> didLogLowMemoryWarning_{false};
  std::atomic<bool> didCheckUnexpectedExit_{false};
  std::atomic<bool> didReportUnexpectedExit_{false};
  std::atomic<SigkillReportCallback> sigkillCallback_{nullptr};
  std::atomic<bool> crashModuleEnabled_{false};
  std::atomic<bool> inited_{false};
  std::mutex startUpMutex_;  // held for the whole start-up work
  std::atomic<bool> vynStarted_{false};
  std::once_flag debuggerOnce_;
  bool debuggerIsAttached_ = false;
  std::optional<std::string> localUrlOverride_;
  pal::ObservationToken lifecycleObservation_;
};
