#pragma once
// MZRReachability: watches whether the network is reachable, classifies the connection (0 not reachable,
// 1 through Wi-Fi or an automatic connection, 3 through another link), posts a change notice, and tells
// listeners when the network is back after the machine has woken without one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "KVPEngine/Network/MZRReachabilityStatusSource.h"
#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/Object.h"

inline constexpr char MZRReachability_ChangedNotification[] = "MZRReachability_ChangedNotification";
inline constexpr char MZRWorkspaceDidWakeAndNetworkReachable[] = "MZRWorkspaceDidWakeAndNetworkReachable";

enum MZRNetworkStatus : std::int64_t {
  MZRNetworkStatusNotReachable = 0,
  MZRNetworkStatusReachableViaWiFi = 1,
  MZRNetworkStatusReachableViaWWAN = 3,
};

class MZRReachability : public pal::Object {
 public:
  // The shared monitor of the internet connection, made on first use.
  static pal::Ref<MZRReachability> defaultReachability();
  // Nothing for an empty host name.
  static pal::Ref<MZRReachability> reachabilityWithHostName(const std::string& hostName);
  // An IPv4 address in network byte order.
  static pal::Ref<MZRReachability> reachabilityWithAddress(std::uint32_t address);
  static pal::Ref<MZRReachability> reachabilityForInternetConnection();
  // A monitor over any status source (tests inject their own); nothing without a source.
  static pal::Ref<MZRReachability> reachabilityWithSource(
      std::unique_ptr<MZRReachabilityStatusSource> source);

  explicit MZRReachability(std::unique_ptr<MZRReachabilityStatusSource> source);
  ~MZRReachability() override;

  // Change notices arrive on the run loop of the thread that calls this; stop the notifier before that
  // thread ends.
  bool startNotifier();
  void stopNotifier();

  MZRNetworkStatus currentReachabilityStatus();
  bool connectionRequired();
  MZRNetworkStatus networkStatusForFlags(std::uint32_t flags);

  void workspaceDidWake(const pal::Notification& notification);
  void networkReachabilityDidChange(const pal::Notification& notification);
  bool waitingForNetworkReachable() const { return waitingForNetworkReachable_; }
  void setWaitingForNetworkReachable(bool waiting) { waitingForNetworkReachable_ = waiting; }

  std::string className() const override { return "MZRReachability"; }

 private:
  void registerObservers();
  void reachabilityChanged();

  std::unique_ptr<MZRReachabilityStatusSource> source_;
  bool waitingForNetworkReachable_ = false;
  pal::ObservationToken wakeToken_;
  pal::ObservationToken changeToken_;
};
