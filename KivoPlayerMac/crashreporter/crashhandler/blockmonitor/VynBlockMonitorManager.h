#pragma once
// VynBlockMonitorManager: watches the main thread for stalls. An activity observer on the main run loop
// stamps when the loop starts work and when it goes to sleep; a monitoring thread wakes every 499 ms
// slice and asks whether the current piece of work has lasted longer than the stall timeout. A stall
// with a main-thread stack unlike the previous sample is dumped once; while the stack stays the same the
// check interval grows (500, 1000, 1500, 2500, 4000 ms, ...) and nothing more is dumped.
// Switched off (`monitor` false) unless the application switches it on.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/NotificationCenter.h"

class VynBlockMonitorConfigManager;

class VynBlockMonitorManager {
 public:
  static constexpr std::size_t kMaxSampleFrames = 256;
  static constexpr double kBaseIntervalMs = 500;
  static constexpr int kSliceMs = 499;
  // Hands the main thread's return addresses, innermost first, one at a time.
  using Sampler = std::function<void(const std::function<void(std::uint64_t)>& address)>;
  // Writes the stall record of all live threads; given the stall's duration in ms.
  using Dumper = std::function<void(double blockMilliseconds)>;

  static VynBlockMonitorManager& sharedManager();
  // The lifecycle notices come from `center` (the default centre for the shared monitor).
  explicit VynBlockMonitorManager(VynBlockMonitorConfigManager& config,
                                  pal::NotificationCenter& center = pal::NotificationCenter::defaultCenter());
  ~VynBlockMonitorManager();
  VynBlockMonitorManager(const VynBlockMonitorManager&) = delete;
  VynBlockMonitorManager& operator=(const VynBlockMonitorManager&) = delete;

  // Sets the shared monitor's switch and repeat filter and the stall reports' switch; starts nothing.
  static void enableMonitor(bool monitor, bool autoReporter, bool sameFrameFilter);
  // The stall reports' check: uploads stored stall records when the reporter is on.
  static bool checkLocalDataAndReport();

  void toggleBlockMonitor(bool on);
  bool isEnable() const;
  void start();
  void stop();
  bool isRunning() const { return running_.load(); }

  // The main run loop's observer: the stamp and the busy flag, nothing more.
  void observeActivity(pal::RunLoop::Activity activity);
  // One pass of the monitoring thread's body, without its sleep.
  void checkOnce();
  bool checkRunLoopTimeout();
  bool checkBlockEqualed();
  void dumpThreads();

  // Registered by start(), removed by stop(); once each.
  void addNotificationObservers();
  void removeNotificationObservers();
  // Lifecycle: checks pause between resigning active and becoming active again.
  void observeAppWillTerminate();
  void observeAppDidEnterBackground();
  void observeAppDidBecomeActive();

  bool monitor() const { return monitor_.load(); }
  void setMonitor(bool value) { monitor_.store(value); }
  bool needFilterRepeat() const { return needFilterRepeat_.load(); }
  void setNeedFilterRepeat(bool value) { needFilterRepeat_.store(value); }
  bool isRemoteStrategyIgnored() const { return ignoreRemoteStrategy_.load(); }
  void setIgnoreRemoteStrategy(bool value) { ignoreRemoteStrategy_.store(value); }
  void setSampler(Sampler sampler) { sampler_ = std::move(sampler); }
  void setDumper(Dumper dumper) { dumper_ = std::move(dumper); }

  // Read by the monitoring thread (and by tests driving checkOnce()).
  double monitorIntervalTime() const { return monitorIntervalTime_; }
  double blockTime() const { return blockTime_; }

 private:
  void onThreadMonitor();
  void stopMonitorThread(bool wait);

  VynBlockMonitorConfigManager& config_;
  std::atomic<bool> monitor_{false};
  std::atomic<bool> needFilterRepeat_{true};
  std::atomic<bool> needMonitorInLifecycle_{true};
  std::atomic<bool> running_{false};
  std::atomic<bool> ignoreRemoteStrategy_{false};
  // The stamp (clock time in µs, 0 = none) of the main loop's last start of work, and whether it is busy.
  std::atomic<std::int64_t> runLoopStamp_{0};
  std::atomic<bool> runLoopRunning_{false};

  std::mutex controlMutex_;  // start and stop
  std::thread thread_;
  std::mutex sleepMutex_;
  std::condition_variable sleepWake_;
  bool cancelled_ = false;  // under sleepMutex_
  pal::RunLoop::ObserverToken observer_;
  pal::NotificationCenter& center_;
  std::vector<pal::ObservationToken> notificationObservers_;  // registered while running

  // The monitoring thread's own.
  double monitorIntervalTime_ = kBaseIntervalMs;
  double blockLastTimeInterval_ = kBaseIntervalMs;
  double blockTime_ = 0;
  std::vector<std::uint64_t> sample_;
  std::vector<std::uint64_t> lastSample_;
  Sampler sampler_;
  Dumper dumper_;
};
