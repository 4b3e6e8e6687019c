/*
 * Detects stalls of the main thread. A run loop observer stamps the time whenever the main loop
 * makes progress, and a separate thread periodically compares that stamp with the configured
 * timeout. On a stall it can sample the main thread's stack to recognise one already dumped, and
 * otherwise dumps the threads. The two sides share only atomics, while the back-off state and
 * samples are worked on by the monitoring thread. Starting and stopping are serialised by a
 * control mutex, and a second mutex guards the cancel flag the thread sleeps on.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorManager.h"

#include <pthread.h>

#include <chrono>
#include <sstream>

#include "KivoPlayerMac/crashreporter/common/VynInfo.h"
#include "KivoPlayerMac/crashreporter/common/utils/VynLog.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockMonitorConfigManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynBlockReportManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynSandboxManager.h"
#include "KivoPlayerMac/crashreporter/crashhandler/blockmonitor/VynThreadCollector.h"
#include "KivoPlayerMac/crashreporter/crashhandler/bughandler/VynCrashData.h"
#include "pal/dispatch/Clock.h"
#include "pal/foundation/StringUtils.h"

namespace {

std::int64_t nowMicros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(pal::Clock::current().now().time_since_epoch())
      .count();
}

std::string currentThreadText() {
  std::ostringstream text;
  text << std::this_thread::get_id();
  return text.str();
}

}  // namespace

// Wires the collector in through the sampler and dumper callbacks, so the detection code itself
// does not depend on how stacks are taken or saved.
VynBlockMonitorManager& VynBlockMonitorManager::sharedManager() {
  static auto* manager = [] {
    auto* made = new VynBlockMonitorManager(VynBlockMonitorConfigManager::sharedManager());
    made->setSampler([](const std::function<void(std::uint64_t)>& address) {
      VynThreadCollector::sharedInstance().dumpMainThreadStack(address);
    });
    made->setDumper([](double) {
      VynSandboxManager::sharedManager().saveBlockDumpData(
          VynThreadCollector::sharedInstance().dumpLiveThreads());
    });
    return made;
  }();  // lives for the process
  return *manager;
}

VynBlockMonitorManager::VynBlockMonitorManager(VynBlockMonitorConfigManager& config,
                                               pal::NotificationCenter& center)
    : config_(config), center_(center) {
  // Both buffers get full capacity up front because they are swapped later; adding up to
  // kMaxSampleFrames addresses then never allocates while a stack is being sampled.
  sample_.reserve(kMaxSampleFrames);
  lastSample_.reserve(kMaxSampleFrames);
}

VynBlockMonitorManager::~VynBlockMonitorManager() {
  // The switch goes off first, so a start arriving during destruction finds the monitor disabled.
  // stop() must follow because the thread and the observers hold this pointer.
  monitor_.store(false);
  needFilterRepeat_.store(false);
  stop();
}

void VynBlockMonitorManager::enableMonitor(bool monitor, bool autoReporter, bool sameFrameFilter) {
  sharedManager().setMonitor(monitor);
  sharedManager().setNeedFilterRepeat(sameFrameFilter);
  VynBlockReportManager::sharedManager().enableReporter(autoReporter);
}

bool VynBlockMonitorManager::checkLocalDataAndReport() {
  return VynBlockReportManager::sharedManager().checkLocalDataAndReport();
}

void VynBlockMonitorManager::toggleBlockMonitor(bool on) {
  monitor_.store(on);
  on ? start() : stop();
}

bool VynBlockMonitorManager::isEnable() const {
  // The application's switch is always required; ignoring the remote strategy only removes the
  // second condition.
  return monitor_.load() && (ignoreRemoteStrategy_.load() || config_.isMonitorEnable());
}

// Makes the running state match isEnable(): it starts when enabled, leaves a running monitor
// alone, and falls through to stop() when disabled. Callers can therefore use it to apply changed
// settings.
void VynBlockMonitorManager::start() {
  const bool enable = isEnable();
  {
    std::lock_guard lock(controlMutex_);
    if (running_.load()) {
      VynLog::info("BlockMonitor: monitor is running ...");
      if (enable) {
        return;
      }
    } else if (enable) {
      needMonitorInLifecycle_.store(true);
      addNotificationObservers();
      observer_ = pal::RunLoop::main().addActivityObserver(
          [this](pal::RunLoop::Activity activity) { observeActivity(activity); });
      {
        std::lock_guard sleepLock(sleepMutex_);
        // Must be cleared before the thread is created, or a restart would see the flag left by
        // the last stop and its loop would return at once.
        cancelled_ = false;
      }
      // Assigning over a joinable std::thread would terminate the process. stop() prevents this by
      // joining or detaching the old one before it clears running_.
      thread_ = std::thread([this] { onThreadMonitor(); });
      VynLog::info("BlockMonitor: start the monitor thread");
      running_.store(true);
      VynLog::info("BlockMonitor: start in the thread " + currentThreadText());
      return;
    }
  }
  // Reached only when monitoring is not allowed. It sits outside the lock scope because stop()
  // takes controlMutex_ itself.
  stop();
}

void VynBlockMonitorManager::stop() {
  std::lock_guard lock(controlMutex_);
  if (!running_.load()) {
    VynLog::info("BlockMonitor: monitor is stop.");
    return;
  }
  removeNotificationObservers();
  // Stops in two phases: cancel without waiting, drop the run loop observer, then wait for the
  // thread to end. Only after that is running_ cleared, so a new start cannot overlap the old
  // thread.
  stopMonitorThread(false);
  observer_.reset();
  stopMonitorThread(true);
  running_.store(false);
  VynLog::info("BlockMonitor: stop monitor in the thread " + currentThreadText());
}

void VynBlockMonitorManager::stopMonitorThread(bool wait) {
  {
    std::lock_guard sleepLock(sleepMutex_);
    // Setting the flag under the mutex the sleeper waits with closes the gap between its test and
    // its sleep, where the notification would otherwise be missed.
    cancelled_ = true;
  }
  sleepWake_.notify_all();
  if (wait && thread_.joinable()) {
    // A crash on the monitoring thread itself stops the monitor from there: it cannot wait for itself.
    if (thread_.get_id() == std::this_thread::get_id()) {
      thread_.detach();
    } else {
      thread_.join();
    }
  }
  VynLog::info(std::string("BlockMonitor: ") + (wait ? "stop" : "cancel") + " the monitor thread");
}

void VynBlockMonitorManager::observeActivity(pal::RunLoop::Activity activity) {
  using A = pal::RunLoop::Activity;
  switch (activity) {
    case A::Entry:
      runLoopRunning_.store(true);
      break;
    case A::BeforeTimers:
    case A::BeforeSources:
    case A::AfterWaiting:
      // The stamp is stored before the running flag. After a long idle wait the reverse order
      // could let the monitoring thread see a running loop with the stamp from before the wait and
      // report a false stall.
      runLoopStamp_.store(nowMicros());
      runLoopRunning_.store(true);
      break;
    case A::BeforeWaiting:
      runLoopStamp_.store(nowMicros());
      // The loop is about to sleep for lack of work. Clearing the flag keeps idle time, however
      // long, from counting as a stall.
      runLoopRunning_.store(false);
      break;
    case A::Exit:
      runLoopRunning_.store(false);
      break;
  }
}

void VynBlockMonitorManager::onThreadMonitor() {
  pthread_setname_np(pthread_self(), "BlockMonitorThr");  // the kernel keeps 15 characters
  for (;;) {
    {
      std::lock_guard sleepLock(sleepMutex_);
      if (cancelled_) {
        return;
      }
    }
    checkOnce();
    // The interval is read after the check, so a back-off decided there applies to this very wait.
    // Division drops the remainder: an interval of 2.5 slices waits for 2.
    const int slices = static_cast<int>(monitorIntervalTime_ / kSliceMs);
    for (int i = 0; i < slices; ++i) {
      std::unique_lock sleepLock(sleepMutex_);
      // Waiting on the condition instead of sleeping lets a cancel end the wait early, so stop()
      // need not sit out a long back-off interval.
      if (sleepWake_.wait_for(sleepLock, std::chrono::milliseconds(kSliceMs),
                              [this] { return cancelled_; })) {
        return;
      }
    }
  }
}

void VynBlockMonitorManager::checkOnce() {
  // While the application is inactive the thread keeps ticking but checks nothing, which avoids
  // ending and recreating it at each focus change.
  if (!needMonitorInLifecycle_.load()) {
    return;
  }
  if (!checkRunLoopTimeout()) {
    monitorIntervalTime_ = kBaseIntervalMs;
    blockLastTimeInterval_ = kBaseIntervalMs;
  } else if (!(needFilterRepeat_.load() && checkBlockEqualed())) {
    dumpThreads();
  }
}

bool VynBlockMonitorManager::checkRunLoopTimeout() {
  const auto& record = VynCrashData::expData();
  // A record with a type means a crash is being handled; the main thread may be held up by that,
  // so it does not count as a stall.
  if (record && record->type && !record->type->empty()) {
    VynLog::info("there is an exception occur, ignore it");
    return false;
  }
  const std::int64_t now = nowMicros();
  const std::int64_t stamp = runLoopStamp_.load();
  const std::int64_t elapsed = now - stamp;
  const double timeout = config_.runloopTimeout();
  // A zero stamp means the loop has not reported yet. A stamp at or after now arises when the main
  // loop moves on between the two reads, so the difference would be meaningless.
  if (!runLoopRunning_.load() || stamp == 0 || stamp >= now || static_cast<double>(elapsed) < timeout) {
    return false;
  }
  VynLog::info(pal::format("BlockMonitor: check runloop timeout %llu > %lu ms",
                           static_cast<unsigned long long>(elapsed / 1000),
                           static_cast<unsigned long>(timeout / 1000)));
  // Microseconds become whole milliseconds through integer division: 3,200,450 gives 3200, which
  // exceeds a 2500 ms timeout.
  blockTime_ = static_cast<double>(elapsed / 1000);
  return true;
}

bool VynBlockMonitorManager::checkBlockEqualed() {
  sample_.clear();
  if (sampler_) {
    sampler_([this](std::uint64_t address) {
      // Frames beyond the limit are ignored, so two stacks that differ only past it count as the
      // same.
      if (sample_.size() < kMaxSampleFrames) {
        sample_.push_back(address);
      }
    });
  }
  const bool same = sample_ == lastSample_;
  if (same) {
    blockTime_ += monitorIntervalTime_;
    // Each repeat makes the next interval the sum of the last two: from a base b the waits grow
    // 2b, 3b, 5b, 8b. A long stall on one stack is thus sampled less and less often.
    const double next = monitorIntervalTime_ + blockLastTimeInterval_;
    blockLastTimeInterval_ = monitorIntervalTime_;
    monitorIntervalTime_ = next;
  } else {
    monitorIntervalTime_ = kBaseIntervalMs;
    blockLastTimeInterval_ = kBaseIntervalMs;
    // The new stack becomes the reference for the next check. Swapping keeps both buffers'
    // capacity, and the old contents are cleared when the next sample starts.
    lastSample_.swap(sample_);
  }
  VynLog::info(pal::format("BlockMonitor: check the block is %s, timeinterval = %lu",
                           same ? "same" : "different", static_cast<unsigned long>(blockTime_)));
  return same;
}

void VynBlockMonitorManager::dumpThreads() {
  VynLog::plain(pal::format("<VYN> Dump the live threads with block duration: %lu ms",
                            static_cast<unsigned long>(blockTime_)));
  if (dumper_) {
    dumper_(blockTime_);
  }
  blockTime_ = 0;
}

void VynBlockMonitorManager::addNotificationObservers() {
  // Prevents double registration; removeNotificationObservers() empties the list, which is what
  // allows registering again.
  if (!notificationObservers_.empty()) {
    return;
  }
  const auto observe = [this](const char* name, void (VynBlockMonitorManager::*handler)()) {
    notificationObservers_.push_back(center_.addObserver(
        name, nullptr, [this, handler](const pal::Notification&) { (this->*handler)(); }));
  };
  observe(kVynApplicationWillTerminateNotification, &VynBlockMonitorManager::observeAppWillTerminate);
  // The background handler is tied to resigning active, so monitoring already pauses when the
  // application loses focus.
  observe(kVynApplicationDidResignActiveNotification, &VynBlockMonitorManager::observeAppDidEnterBackground);
  observe(kVynApplicationWillBecomeActiveNotification, &VynBlockMonitorManager::observeAppDidBecomeActive);
}

void VynBlockMonitorManager::removeNotificationObservers() {
  notificationObservers_.clear();
}

void VynBlockMonitorManager::observeAppWillTerminate() {
  VynLog::info("BlockMonitor: app will terminate");
  stop();
}

void VynBlockMonitorManager::observeAppDidEnterBackground() {
  needMonitorInLifecycle_.store(false);
  VynLog::info("BlockMonitor: app enter background");
}

void VynBlockMonitorManager::observeAppDidBecomeActive() {
  needMonitorInLifecycle_.store(true);
  VynLog::info("BlockMonitor: app become active");
}
