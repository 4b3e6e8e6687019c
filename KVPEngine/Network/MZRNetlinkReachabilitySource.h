#pragma once
// MZRNetlinkReachabilitySource: the live status source on Linux. The network is reachable when an IPv4
// route covers the target address (the default route for the all-zero address) through an interface
// whose link is up; changes are learnt from the kernel's link and route notices on a netlink socket,
// watched by a thread of its own. The Wi-Fi network's name comes from NetworkManager when it runs.

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <thread>

#include "KVPEngine/Network/MZRNetworkManagerWifi.h"
#include "KVPEngine/Network/MZRReachabilityStatusSource.h"

class MZRNetlinkReachabilitySource : public MZRReachabilityStatusSource {
 public:
  // `address` is an IPv4 address in network byte order (0 for any address: the default route). `root`
  // is where proc/ and sys/ are read (the system's root outside tests).
  explicit MZRNetlinkReachabilitySource(std::uint32_t address = 0, std::filesystem::path root = "/");
  ~MZRNetlinkReachabilitySource() override;

  std::optional<std::uint32_t> currentFlags() override;
  std::optional<std::string> wifiNetworkName() override { return MZRNetworkManagerWifi().networkName(); }
  bool startWatching(ChangeHandler handler) override;
  void stopWatching() override;

 private:
  void watch(int socket, int stopEvent);

  const std::uint32_t address_;
  const std::filesystem::path root_;
  std::mutex mutex_;
  ChangeHandler handler_;
  std::thread watcher_;
  int socket_ = -1;
  int stopEvent_ = -1;
};
