/*
 * Turns lifecycle notices and explicit checks into upload runs of stored stall records. Both
 * routes end in doUpload(), which refreshes today's figures, lists the record files and hands list
 * and budget to the task; reading and sending then go on asynchronously there. Two switches gate
 * an upload, the local atomic one and the one in the config. The mutex guards the task pointer and
 * the observer list.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockReportManager.h"

#include "KivoPlayerMac/crashreporter/common/VynInfo.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorConfigManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynReportTask.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynSandboxManager.h"
#include "pal/dispatch/DispatchQueue.h"

VynBlockReportManager& VynBlockReportManager::sharedManager() {
  static auto* manager = new VynBlockReportManager(VynSandboxManager::sharedManager(),
                                                   VynBlockMonitorConfigManager::sharedManager());
  return *manager;  // lives for the process
}

VynBlockReportManager::VynBlockReportManager(VynSandboxManager& sandbox,
                                             VynBlockMonitorConfigManager& config,
                                             pal::NotificationCenter& center)
    : sandbox_(sandbox),
      config_(config),
      center_(center),
      reportTask_(std::make_shared<VynReportTask>(sandbox, config)) {}

// The registered handlers hold a plain `this`, so they are taken down before the members they use.
VynBlockReportManager::~VynBlockReportManager() {
  stop();
}

// Hands out a shared owner, so a caller's task stays alive even if onWillTerminate() resets the
// member meanwhile.
std::shared_ptr<VynReportTask> VynBlockReportManager::reportTask() const {
  std::lock_guard lock(mutex_);
  return reportTask_;
}

bool VynBlockReportManager::shouldUpload() const {
  return reporterEnable_.load() && config_.isReporterEnable();
}

bool VynBlockReportManager::checkLocalDataAndReport() {
  if (!shouldUpload()) {
    VynLog::warn("BlockReporter: reporter is DISABLE");
    return false;
  }
  VynLog::info("BlockReporter: reporter check local data and report");
  return doUpload();
}

// Does not look at the switches itself: the callers here ask shouldUpload() first. True means the
// task was told to start, not that anything was sent; with no stored records the run ends without
// a request.
bool VynBlockReportManager::doUpload() {
  const std::shared_ptr<VynReportTask> task = reportTask();
  if (!task) {
    return false;  // dropped at will-terminate
  }
  if (task->isRunning()) {
    VynLog::info("BlockReporter: report task is running");
    return false;
  }
  config_.loadTodayConfig();
  const std::int64_t budget = config_.isLimitToReport();
  if (budget <= 0) {
    VynLog::warn("BlockReporter: report traffic up to the limit");
    return false;
  }
  // List and limit have to be in place before start(), because the task reads them from another
  // queue.
  task->setFiles(sandbox_.searchBlockDumpDataFile());
  task->setSizeLimit(budget);
  task->start();
  return true;
}

void VynBlockReportManager::start() {
  addNotificationObservers();
}

void VynBlockReportManager::stop() {
  removeNotificationObservers();
}

void VynBlockReportManager::addNotificationObservers() {
  std::lock_guard lock(mutex_);
  if (notificationObservered_) {
    return;
  }
  notificationObservered_ = true;
  // Appends to observers_, so it may run only while mutex_ is held, as it is here.
  const auto observe = [this](const char* name, void (VynBlockReportManager::*handler)()) {
    observers_.push_back(center_.addObserver(
        name, nullptr, [this, handler](const pal::Notification&) { (this->*handler)(); }));
  };
  observe(kVynApplicationWillResignActiveNotification, &VynBlockReportManager::onEnterBackground);
  observe(kVynApplicationWillBecomeActiveNotification, &VynBlockReportManager::onEnterForeground);
  observe(kVynApplicationWillTerminateNotification, &VynBlockReportManager::onWillTerminate);
}

void VynBlockReportManager::removeNotificationObservers() {
  // The tokens are swapped out and destroyed after the lock is released, so their teardown does
  // not run under mutex_, which onWillTerminate() also takes.
  std::vector<pal::ObservationToken> observers;
  {
    std::lock_guard lock(mutex_);
    notificationObservered_ = false;
    observers.swap(observers_);
  }
}

void VynBlockReportManager::onEnterBackground() {
  if (!reporterEnable_.load()) {
    return;
  }
  VynLog::info("BlockReporter: enter background");
  appResumed_.store(true);
  sandbox_.deleteBlockDataLater();
}

void VynBlockReportManager::onEnterForeground() {
  if (!reporterEnable_.load()) {
    return;
  }
  VynLog::info("BlockReporter: enter foreground");
  // On the first activation after launch the flag is still false and no run starts; resigning
  // active with the reporter on sets it.
  if (appResumed_.load() && shouldUpload()) {
    doUpload();
  }
}

void VynBlockReportManager::onWillTerminate() {
  if (!reporterEnable_.load()) {
    return;
  }
  VynLog::info("BlockReporter: will terminate");
  std::lock_guard lock(mutex_);
  if (reportTask_) {
    reportTask_->cancel();
  }
  // From here on doUpload() finds no task and returns false; a run already under way holds its own
  // reference.
  reportTask_.reset();
}
