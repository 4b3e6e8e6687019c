#pragma once
// The machine's network interfaces as sys/class/net shows them (name, hardware address, kind, link
// state) and the primary one: the interface that carries the IPv4 default route in proc/net/route.

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pal/system/SystemRoot.h"

namespace pal {

using MacAddress = std::array<std::uint8_t, 6>;

struct NetworkInterface {
  std::string name;
  // Absent when the interface has no six-byte hardware address.
  std::optional<MacAddress> macAddress;
  // An Ethernet-framed interface (wired, wireless, bridges); loopback and tunnels are not.
  bool isEthernet = false;
  // The link is up and carries traffic.
  bool linkActive = false;
};

class NetworkInterfaces {
 public:
  explicit NetworkInterfaces(std::filesystem::path root = SystemRoot::path());

  // Every interface, sorted by name so the order is the same on every call.
  std::vector<NetworkInterface> interfaces() const;
  std::optional<NetworkInterface> interfaceNamed(std::string_view name) const;

  // The interface of the IPv4 default route with the lowest metric; nothing when there is none.
  std::optional<std::string> primaryInterfaceName() const;
  // The hardware address of that route's gateway as the neighbour table (proc/net/arp) has it on the
  // route's interface; nothing without a default route, a gateway, or a complete neighbour entry.
  std::optional<MacAddress> defaultRouterMacAddress() const;
  // Whether the interface is a Wi-Fi one (the kernel shows its wireless folder or its radio).
  bool isWireless(const std::string& name) const;

  // "aa:bb:cc:dd:ee:ff" (either case) to bytes; nothing for any other text.
  static std::optional<MacAddress> parseMacAddress(std::string_view text);
  // Lower-case "aa:bb:cc:dd:ee:ff".
  static std::string formatMacAddress(const MacAddress& address);
  // The all-zero address that interfaces without hardware (and unset ones) report.
  static bool isZero(const MacAddress& address);

 private:
  struct DefaultRoute {
    std::string interface;
    std::uint32_t gateway = 0;  // as the kernel writes it: the address's bytes in memory order
  };
  std::optional<DefaultRoute> defaultRoute() const;
  NetworkInterface read(const std::string& name) const;
  std::filesystem::path root_;
};

}  // namespace pal
