#pragma once
// VynInfo: turns the application's activation, launch and termination notifications into numbered
// lifecycle events and announces each one again as the crash reporter's own notification (on the main
// queue); it also holds the network facts that request headers report.

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/ApplicationNotifications.h"

// The crash reporter's own notification; its object is the VynInfo instance, whose lastEvent() tells
// which event it was.
inline constexpr const char* VynApplicationLifecycleChangedNotification =
    "VynApplicationLifecycleChangedNotification";

// The application notifications the events come from: the names the desktop host posts on the default
// centre, on the main thread, as the application's windows gain and lose focus and as it starts and quits.
// The host has no "will become active" moment; the name is the platform's.
inline constexpr const char* kVynApplicationDidResignActiveNotification =
    pal::kApplicationDidResignActiveNotification;
inline constexpr const char* kVynApplicationWillBecomeActiveNotification =
    "NSApplicationWillBecomeActiveNotification";
inline constexpr const char* kVynApplicationDidFinishLaunchingNotification =
    pal::kApplicationDidFinishLaunchingNotification;
inline constexpr const char* kVynApplicationDidBecomeActiveNotification =
    pal::kApplicationDidBecomeActiveNotification;
inline constexpr const char* kVynApplicationWillResignActiveNotification =
    pal::kApplicationWillResignActiveNotification;
inline constexpr const char* kVynApplicationWillTerminateNotification =
    pal::kApplicationWillTerminateNotification;

class VynInfo : public pal::Object {
 public:
  // Event numbers (lastEvent values).
  static constexpr std::int64_t kEventDidEnterBackground = 1;
  static constexpr std::int64_t kEventWillEnterForeground = 2;
  static constexpr std::int64_t kEventDidFinishLaunching = 3;
  static constexpr std::int64_t kEventDidBecomeActive = 4;
  static constexpr std::int64_t kEventWillResignActive = 5;
  static constexpr std::int64_t kEventWillTerminate = 6;

  using LifecycleEventBlock = std::function<void(std::int64_t event)>;

  static pal::Ref<VynInfo> sharedInfo();

  VynInfo() = default;

  // Observes the six application notifications on the given centre (the default one unless a test gives
  // another); called once by the lifecycle manager's start.
  void start(pal::NotificationCenter& center = pal::NotificationCenter::defaultCenter());
  void subscribeForApplicationLifecycleEvents(LifecycleEventBlock block) {
    setLifecycleEventBlock(std::move(block));
  }
  // Queues, on the main queue, the posting of the own notification with this instance as object.
  void postAppLifeCycleNotification(std::int64_t event);

  void applicationDidEnterBackgroundHandler(const pal::Notification&) {
    handleEvent(kEventDidEnterBackground);
  }
  void applicationWillEnterForegroundHandler(const pal::Notification&) {
    handleEvent(kEventWillEnterForeground);
  }
  void applicationDidFinishLaunchingHandler(const pal::Notification&) {
    handleEvent(kEventDidFinishLaunching);
  }
  void applicationDidBecomeActiveHandler(const pal::Notification&) { handleEvent(kEventDidBecomeActive); }
  void applicationWillResignActiveHandler(const pal::Notification&) { handleEvent(kEventWillResignActive); }
  void applicationWillTerminateHandler(const pal::Notification&) { handleEvent(kEventWillTerminate); }

  // Always YES: the crash reporter does not watch the network.
  static bool isWIFIAvailable() { return true; }
  static bool isNetworkReachable() { return true; }

  std::string networkAPN() const;
  void setNetworkAPN(std::string apn);
  std::int64_t lastEvent() const { return lastEvent_.load(); }
  void setLastEvent(std::int64_t event) { lastEvent_.store(event); }
  LifecycleEventBlock lifecycleEventBlock() const;
  void setLifecycleEventBlock(LifecycleEventBlock block);

  std::string className() const override { return "VynInfo"; }

 private:
  void handleEvent(std::int64_t event);

  mutable std::mutex mutex_;
  std::string networkAPN_ = "unknown";
  std::atomic<std::int64_t> lastEvent_{0};
  LifecycleEventBlock lifecycleEventBlock_;
  std::vector<pal::ObservationToken> observations_;
};
