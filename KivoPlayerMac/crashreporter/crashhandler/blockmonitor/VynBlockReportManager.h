#pragma once
// VynBlockReportManager: decides when stored stall records are uploaded. Off until the application switches
// its reporter on; then a check (the facade's, 5 s after install, or the application's own) or a return to
// the foreground after the application had resigned active starts an upload run within today's budget.
// Resigning active also removes records older than 3 days; will-terminate drops the task for good.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

#include "pal/foundation/NotificationCenter.h"

class VynBlockMonitorConfigManager;
class VynReportTask;
class VynSandboxManager;

class VynBlockReportManager {
 public:
  static VynBlockReportManager& sharedManager();
  VynBlockReportManager(VynSandboxManager& sandbox,
                        VynBlockMonitorConfigManager& config,
                        pal::NotificationCenter& center = pal::NotificationCenter::defaultCenter());
  ~VynBlockReportManager();
  VynBlockReportManager(const VynBlockReportManager&) = delete;
  VynBlockReportManager& operator=(const VynBlockReportManager&) = delete;

  void enableReporter(bool enable) { reporterEnable_.store(enable); }
  bool reporterEnable() const { return reporterEnable_.load(); }
  bool shouldUpload() const;
  // Starts a run when none is going and today's budget allows; answers whether it started one.
  bool doUpload();
  bool checkLocalDataAndReport();

  // Registers the lifecycle observers (once); stop() clears the guard and removes them.
  void start();
  void stop();
  void addNotificationObservers();
  void removeNotificationObservers();
  void onEnterBackground();
  void onEnterForeground();
  void onWillTerminate();

  std::shared_ptr<VynReportTask> reportTask() const;

 private:
  VynSandboxManager& sandbox_;
  VynBlockMonitorConfigManager& config_;
  pal::NotificationCenter& center_;
  std::atomic<bool> reporterEnable_{false};
  std::atomic<bool> appResumed_{false};
  mutable std::mutex mutex_;
  std::shared_ptr<VynReportTask> reportTask_;
  bool notificationObservered_ = false;  // under mutex_
  std::vector<pal::ObservationToken> observers_;
};
