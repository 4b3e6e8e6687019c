#pragma once
// MZRReachabilityStatusSource: where a reachability monitor learns the state of the network: the current
// reachability flags, the Wi-Fi network's name, and a signal whenever the flags may have changed. The live
// source watches the kernel's links and routes; tests inject statuses through a source of their own.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// Reachability flag bits.
enum MZRReachabilityFlags : std::uint32_t {
  MZRReachabilityFlagReachable = 1u << 1,
  MZRReachabilityFlagConnectionRequired = 1u << 2,
  MZRReachabilityFlagConnectionOnTraffic = 1u << 3,
  MZRReachabilityFlagInterventionRequired = 1u << 4,
  MZRReachabilityFlagConnectionOnDemand = 1u << 5,
};

class MZRReachabilityStatusSource {
 public:
  using ChangeHandler = std::function<void()>;
  virtual ~MZRReachabilityStatusSource() = default;

  // Nothing when the flags cannot be read.
  virtual std::optional<std::uint32_t> currentFlags() = 0;
  // The name (SSID) of the Wi-Fi network the default interface is joined to; nothing when none is known.
  virtual std::optional<std::string> wifiNetworkName() = 0;
  // Calls the handler, from any thread, whenever the flags may have changed, until stopWatching(). false
  // when changes cannot be watched.
  virtual bool startWatching(ChangeHandler handler) = 0;
  // Once this returns the handler is not called again.
  virtual void stopWatching() = 0;
};
