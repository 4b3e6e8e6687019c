/*
 * Turns a status source's flags into a network status and relays changes as notifications. A
 * change signal hops from the source's thread to the run loop that started the notifier, which
 * logs the new status and posts the change notice. The object also listens for that notice and for
 * machine wake; a flag links the two, so that a wake without a network is announced once a later
 * change finds one.
 */
#include "KVPEngine/Network/MZRReachability.h"

#include <arpa/inet.h>

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPEngine/Network/MZRNetlinkReachabilitySource.h"
#include "pal/dispatch/RunLoop.h"
#include "pal/foundation/StringUtils.h"
#include "pal/system/WorkspaceNotifications.h"

pal::Ref<MZRReachability> MZRReachability::defaultReachability() {
  // Made once, even when several threads ask first, and held until the process ends. Observers are
  // registered but watching is not started; that takes a call to startNotifier.
  static const pal::Ref<MZRReachability> shared = reachabilityForInternetConnection();
  return shared;
}

pal::Ref<MZRReachability> MZRReachability::reachabilityWithHostName(const std::string& hostName) {
  if (hostName.empty()) {
    return nullptr;
  }
  // A numeric host is watched by its route; a name by the default route, as its address may change.
  in_addr numeric{};
  const std::uint32_t address = ::inet_pton(AF_INET, hostName.c_str(), &numeric) == 1 ? numeric.s_addr : 0;
  return reachabilityWithAddress(address);
}

pal::Ref<MZRReachability> MZRReachability::reachabilityWithAddress(std::uint32_t address) {
  return reachabilityWithSource(std::make_unique<MZRNetlinkReachabilitySource>(address));
}

pal::Ref<MZRReachability> MZRReachability::reachabilityForInternetConnection() {
  return reachabilityWithAddress(0);
}

pal::Ref<MZRReachability> MZRReachability::reachabilityWithSource(
    std::unique_ptr<MZRReachabilityStatusSource> source) {
  if (!source) {
    return nullptr;
  }
  auto reachability = std::make_shared<MZRReachability>(std::move(source));
  // A separate step after make_shared, because the observers need a weak reference to an object
  // that is already shared.
  reachability->registerObservers();
  return reachability;
}

MZRReachability::MZRReachability(std::unique_ptr<MZRReachabilityStatusSource> source)
    : source_(std::move(source)) {}

MZRReachability::~MZRReachability() {
  stopNotifier();
}

void MZRReachability::registerObservers() {
  // Weak, so that the observer blocks do not keep the monitor alive; a notice arriving after its
  // end is ignored.
  pal::Weak<MZRReachability> weak = sharedFrom<MZRReachability>();
  wakeToken_ = pal::NotificationCenter::workspaceCenter().addObserver(
      pal::kWorkspaceDidWakeNotification, nullptr, [weak](const pal::Notification& notification) {
        if (auto self = weak.lock()) {
          self->workspaceDidWake(notification);
        }
      });
  changeToken_ = pal::NotificationCenter::defaultCenter().addObserver(
      MZRReachability_ChangedNotification, nullptr, [weak](const pal::Notification& notification) {
        if (auto self = weak.lock()) {
          self->networkReachabilityDidChange(notification);
        }
      });
}

bool MZRReachability::startNotifier() {
  pal::RunLoop& loop = pal::RunLoop::current();
  pal::Weak<MZRReachability> weak = sharedFrom<MZRReachability>();
  // The source's thread only queues work and never locks the weak reference. A last reference
  // released in that work therefore runs the destructor on the run loop, not on the watcher
  // thread, which the destructor has to join.
  return source_->startWatching([&loop, weak] {
    loop.perform([weak] {
      if (auto self = weak.lock()) {
        self->reachabilityChanged();
      }
    });
  });
}

void MZRReachability::stopNotifier() {
  source_->stopWatching();
}

void MZRReachability::reachabilityChanged() {
  MZR_LOG_INFO(pal::format("[NetWork] Reachability changed to %lld",
                           static_cast<long long>(currentReachabilityStatus())));
  pal::NotificationCenter::defaultCenter().post(MZRReachability_ChangedNotification,
                                                sharedFrom<MZRReachability>());
}

MZRNetworkStatus MZRReachability::currentReachabilityStatus() {
  auto flags = source_->currentFlags();
  // Flags that cannot be read count as not reachable.
  return flags ? networkStatusForFlags(*flags) : MZRNetworkStatusNotReachable;
}

bool MZRReachability::connectionRequired() {
  auto flags = source_->currentFlags();
  return flags && (*flags & MZRReachabilityFlagConnectionRequired);
}

MZRNetworkStatus MZRReachability::networkStatusForFlags(std::uint32_t flags) {
  if (!(flags & MZRReachabilityFlagReachable)) {
    return MZRNetworkStatusNotReachable;
  }
  // An automatic connection comes up by itself on traffic or on demand without the user. Reachable
  // plus ConnectionRequired (2+4=6) is not reachable; adding ConnectionOnTraffic (14) makes it
  // automatic and gives status 1; adding InterventionRequired as well (30) makes it not reachable
  // again.
  const bool automatic =
      (flags & (MZRReachabilityFlagConnectionOnTraffic | MZRReachabilityFlagConnectionOnDemand)) &&
      !(flags & MZRReachabilityFlagInterventionRequired);
  if ((flags & MZRReachabilityFlagConnectionRequired) && !automatic) {
    return MZRNetworkStatusNotReachable;
  }
  if (automatic) {
    return MZRNetworkStatusReachableViaWiFi;
  }
  // Only plain reachable flags get this far, and the name alone decides between 1 and 3. With the
  // netlink source this is a blocking bus lookup, so a status query can take noticeable time.
  auto ssid = source_->wifiNetworkName();
  return ssid && !ssid->empty() ? MZRNetworkStatusReachableViaWiFi : MZRNetworkStatusReachableViaWWAN;
}

void MZRReachability::workspaceDidWake(const pal::Notification&) {
  if (currentReachabilityStatus() == MZRNetworkStatusNotReachable) {
    MZR_LOG_INFO("workspace wake, network disconnected.waiting for network...");
    // Nothing is posted yet; the change observer sends the notice when the network returns, which
    // depends on the notifier running.
    waitingForNetworkReachable_ = true;
  } else {
    MZR_LOG_INFO("workspace wake, network connected.");
    pal::NotificationCenter::defaultCenter().post(MZRWorkspaceDidWakeAndNetworkReachable);
  }
}

void MZRReachability::networkReachabilityDidChange(const pal::Notification&) {
  // Both conditions matter: a change while still offline keeps the wait, and a change with no wake
  // pending posts nothing.
  if (currentReachabilityStatus() != MZRNetworkStatusNotReachable && waitingForNetworkReachable_) {
    MZR_LOG_INFO("workspace wake, waiting for network..., now it connected.");
    pal::NotificationCenter::defaultCenter().post(MZRWorkspaceDidWakeAndNetworkReachable);
    waitingForNetworkReachable_ = false;
  }
}
