#pragma once
// Facts about this machine for crash reports, analytics and the feedback page (identifier, model, MAC
// addresses), the display-sleep assertion held during playback, and per instance whether the machine
// is asleep.

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "pal/foundation/NotificationCenter.h"
#include "pal/foundation/Object.h"

class MZRDevice : public pal::Object {
 public:
  // Follows the workspace's will-sleep and did-wake notices until destroyed.
  MZRDevice();
  ~MZRDevice() override;

  // Same as systemGUID().
  static std::optional<std::string> deviceID();
  // The platform identifier, upper-case hexadecimal groups 8-4-4-4-12; nothing when unreadable.
  static std::optional<std::string> systemGUID();
  // deviceID() without its hyphens, in lower case.
  static std::optional<std::string> deviceIDin32Bit();
  // The machine's model name; "Unknown Mac" when it cannot be read or is empty.
  static std::string machine();
  // The router's address on the Wi-Fi connection: the hardware address of the default route's gateway
  // when that route goes out through a Wi-Fi interface; nothing otherwise.
  static std::optional<std::string> currentWifiRouterMacAddress();

  // macAddressWithActiveInterface(false).
  static std::optional<std::string> macAddress();
  // macAddressWithActiveInterface(true) when it answers, else macAddress().
  static std::optional<std::string> activeNetworkMacAddress();
  // "aa:bb:cc:dd:ee:ff" of an Ethernet-framed interface. Not active: the primary interface (the one of
  // the default route). Active: the first interface whose link is up, the primary one first, then by
  // name. Nothing when no interface qualifies; an all-zero address never counts.
  static std::optional<std::string> macAddressWithActiveInterface(bool active);

  // false keeps the display awake (holds one assertion however often it is called); true releases it.
  static void displaySleepEnabled(bool enabled);
  // The identifier of the held display-sleep assertion; 0 when none is held.
  static std::uint32_t assertionID();
  static void setAssertionID(std::uint32_t assertionID);

  bool isSleeping() const { return sleep_.load(); }
  // Announced to observers of the key "sleep".
  void setSleep(bool sleep);
  void workspaceWillSleep(const pal::Notification& notification);
  void workspaceDidWake(const pal::Notification& notification);

  std::string className() const override { return "MZRDevice"; }
  pal::Value valueForKey(std::string_view key) const override;

 private:
  std::atomic<bool> sleep_{false};
  pal::ObservationToken willSleepToken_;
  pal::ObservationToken didWakeToken_;
};
