/*
 * Answers machine and network facts through static methods that ask the pal system classes anew on
 * each call, and keeps two pieces of state. The display-sleep assertion is shared by the whole
 * process and guarded by a mutex in displaySleepEnabled(). The sleep flag belongs to each instance
 * and is driven by workspace notices, which pass through setSleep() so that key observers hear of
 * the change.
 */
#include "KVPBaseKit/Device/MZRDevice.h"

#include <mutex>

#include "pal/foundation/StringUtils.h"
#include "pal/system/DisplaySleepAssertion.h"
#include "pal/system/MachineInfo.h"
#include "pal/system/NetworkInterfaces.h"
#include "pal/system/WorkspaceNotifications.h"

namespace {

constexpr const char* kAssertionName = "Describe Activity Type";
constexpr const char* kUnknownMachine = "Unknown Mac";

// The held display-sleep assertion and the implementation that granted it, so the release goes to the
// same one even if the host installs another meanwhile.
struct HeldAssertion {
  // Held across both the test of id and the call that takes or releases the assertion, so two
  // threads cannot each take one.
  std::mutex mutex;
  // Atomic because assertionID() reads it without the mutex; 0 means that nothing is held.
  std::atomic<std::uint32_t> id{0};
  std::shared_ptr<pal::DisplaySleepAssertion> holder;
};

HeldAssertion& heldAssertion() {
  static HeldAssertion held;
  return held;
}

// Filters out interfaces that cannot identify the machine: a missing one, one without Ethernet
// framing, and one whose hardware address is absent or all zeros.
std::optional<std::string> usableAddress(const std::optional<pal::NetworkInterface>& interface) {
  if (!interface || !interface->isEthernet || !interface->macAddress ||
      pal::NetworkInterfaces::isZero(*interface->macAddress)) {
    return std::nullopt;
  }
  return pal::NetworkInterfaces::formatMacAddress(*interface->macAddress);
}

}  // namespace

MZRDevice::MZRDevice() {
  auto& center = pal::NotificationCenter::workspaceCenter();
  // The callbacks end with the tokens, which this object owns, so they never outlive it.
  willSleepToken_ = center.addObserver(pal::kWorkspaceWillSleepNotification, nullptr,
                                       [this](const pal::Notification& n) { workspaceWillSleep(n); });
  didWakeToken_ = center.addObserver(pal::kWorkspaceDidWakeNotification, nullptr,
                                     [this](const pal::Notification& n) { workspaceDidWake(n); });
}

MZRDevice::~MZRDevice() = default;

std::optional<std::string> MZRDevice::deviceID() {
  return systemGUID();
}

std::optional<std::string> MZRDevice::systemGUID() {
  return pal::MachineInfo().platformUUID();
}

std::optional<std::string> MZRDevice::deviceIDin32Bit() {
  auto identifier = deviceID();
  if (!identifier) {
    return std::nullopt;
  }
  // The 8-4-4-4-12 groups lose their four hyphens, so 36 characters become 32 hexadecimal digits.
  return pal::toLower(pal::replaceAll(*identifier, "-", ""));
}

std::string MZRDevice::machine() {
  return pal::MachineInfo().model().value_or(kUnknownMachine);
}

std::optional<std::string> MZRDevice::currentWifiRouterMacAddress() {
  // The access point's own address is not at hand without the wireless stack's privileges; the router
  // the default route goes through on a Wi-Fi interface stands for it.
  const pal::NetworkInterfaces network;
  const auto primary = network.primaryInterfaceName();
  // Without this test a wired connection would report its own router as a Wi-Fi one.
  if (!primary || !network.isWireless(*primary)) {
    return std::nullopt;
  }
  const auto router = network.defaultRouterMacAddress();
  return router ? std::optional<std::string>(pal::NetworkInterfaces::formatMacAddress(*router))
                : std::nullopt;
}

std::optional<std::string> MZRDevice::macAddress() {
  return macAddressWithActiveInterface(false);
}

std::optional<std::string> MZRDevice::activeNetworkMacAddress() {
  auto active = macAddressWithActiveInterface(true);
  // The fallback does not ask for a link that is up, so a primary interface whose link is down can
  // still give its address.
  if (active && !active->empty()) {
    return active;
  }
  return macAddress();
}

std::optional<std::string> MZRDevice::macAddressWithActiveInterface(bool active) {
  const pal::NetworkInterfaces network;
  const auto primaryName = network.primaryInterfaceName();
  std::optional<pal::NetworkInterface> primary;
  if (primaryName) {
    primary = network.interfaceNamed(*primaryName);
  }
  // The inactive form looks at the primary interface alone and does not go on to the others when
  // that one has no usable address.
  if (!active) {
    return usableAddress(primary);
  }
  // The primary interface is tried before the list, so another interface that sorts earlier by
  // name does not win over it.
  if (primary && primary->linkActive) {
    if (auto address = usableAddress(primary)) {
      return address;
    }
  }
  for (const auto& interface : network.interfaces()) {
    if (interface.linkActive) {
      if (auto address = usableAddress(interface)) {
        return address;
      }
    }
  }
  return std::nullopt;
}

void MZRDevice::displaySleepEnabled(bool enabled) {
  auto& held = heldAssertion();
  std::lock_guard lock(held.mutex);
  if (!enabled) {
    // Calls do not nest: after three calls with false one assertion is held, and a single call
    // with true releases it.
    if (held.id.load() != 0) {
      return;
    }
    auto holder = pal::DisplaySleepAssertion::current();
    // An id of 0 means the hold was refused; nothing is stored then, so the next call with false
    // tries again.
    if (const auto id = holder->hold(kAssertionName); id != 0) {
      held.holder = std::move(holder);
      held.id = id;
    }
    return;
  }
  if (held.id.load() == 0) {
    return;
  }
  if (held.holder) {
    held.holder->release(held.id.load());
  }
  held.holder.reset();
  // Cleared after the release, so that the next call with false takes a new assertion.
  held.id = 0;
}

std::uint32_t MZRDevice::assertionID() {
  return heldAssertion().id.load();
}

void MZRDevice::setAssertionID(std::uint32_t assertionID) {
  heldAssertion().id = assertionID;
}

void MZRDevice::setSleep(bool sleep) {
  // The assignment runs inside the change announcement, which lets observers of "sleep" be told
  // about it; writing sleep_ directly would bypass them.
  changeValueForKey("sleep", [&] { sleep_ = sleep; });
}

void MZRDevice::workspaceWillSleep(const pal::Notification&) {
  setSleep(true);
}

void MZRDevice::workspaceDidWake(const pal::Notification&) {
  setSleep(false);
}

pal::Value MZRDevice::valueForKey(std::string_view key) const {
  // Answers the same key that setSleep() announces, so an observer can read the new value by name;
  // other keys go to the base class.
  if (key == "sleep") {
    return pal::Value(isSleeping());
  }
  return pal::Object::valueForKey(key);
}
