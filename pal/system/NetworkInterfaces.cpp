/*
 * Reads network interfaces, the default route and the router's hardware address from the kernel's
 * text files below a root folder. Interface facts come from one folder per interface;
 * defaultRoute() picks a row of the route table, and defaultRouterMacAddress() looks that row's
 * gateway up in the neighbour table. Unreadable files and malformed rows count as absent
 * information and do not raise errors.
 */
#include "pal/system/NetworkInterfaces.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <sstream>
#include <system_error>

#include "pal/foundation/StringUtils.h"
#include "pal/system/SysfsFile.h"

namespace pal {

namespace {

constexpr const char* kNetFolder = "sys/class/net";
constexpr const char* kRouteTable = "proc/net/route";
constexpr int kArpHardwareEther = 1;  // ARPHRD_ETHER
constexpr unsigned kRouteUp = 0x1;    // RTF_UP
constexpr const char* kNeighbourTable = "proc/net/arp";
constexpr unsigned kNeighbourComplete = 0x2;  // ATF_COM: the hardware address is known

bool linkIsActive(const std::filesystem::path& folder) {
  const auto state = SysfsFile::readLine(folder / "operstate").value_or("");
  if (state == "up") {
    return true;
  }
  // Drivers that do not track the operational state report "unknown"; then the carrier decides.
  return state == "unknown" && SysfsFile::readLine(folder / "carrier").value_or("") == "1";
}

}  // namespace

NetworkInterfaces::NetworkInterfaces(std::filesystem::path root) : root_(std::move(root)) {}

std::optional<MacAddress> NetworkInterfaces::parseMacAddress(std::string_view text) {
  // Six pairs of digits and five colons make 17 characters.
  if (text.size() != 17) {
    return std::nullopt;
  }
  MacAddress address{};
  for (std::size_t i = 0; i < address.size(); ++i) {
    // Each byte takes three characters, so byte 2 is read at 6 and 7 with its colon at 8. The last
    // byte has no colon, and the i < 5 test keeps index 17 from being read.
    const int high = hexDigitValue(text[i * 3]);
    const int low = hexDigitValue(text[i * 3 + 1]);
    if (high < 0 || low < 0 || (i < 5 && text[i * 3 + 2] != ':')) {
      return std::nullopt;
    }
    // For "a4" this is 10 * 16 + 4 = 164.
    address[i] = static_cast<std::uint8_t>(high * 16 + low);
  }
  return address;
}

std::string NetworkInterfaces::formatMacAddress(const MacAddress& address) {
  // 17 characters and the terminating null.
  char text[18];
  std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", address[0], address[1], address[2],
                address[3], address[4], address[5]);
  return text;
}

bool NetworkInterfaces::isZero(const MacAddress& address) {
  return std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0; });
}

NetworkInterface NetworkInterfaces::read(const std::string& name) const {
  const auto folder = root_ / kNetFolder / name;
  NetworkInterface interface;
  interface.name = name;
  if (auto address = SysfsFile::readLine(folder / "address")) {
    interface.macAddress = parseMacAddress(*address);
  }
  // A missing file gives an empty optional, which equals no string, so the interface is then not
  // Ethernet.
  interface.isEthernet = SysfsFile::readLine(folder / "type") == std::to_string(kArpHardwareEther);
  interface.linkActive = linkIsActive(folder);
  return interface;
}

std::vector<NetworkInterface> NetworkInterfaces::interfaces() const {
  std::vector<std::string> names;
  // With an error code a missing folder gives an empty list instead of an exception.
  std::error_code error;
  for (std::filesystem::directory_iterator it(root_ / kNetFolder, error), end; !error && it != end;
       it.increment(error)) {
    names.push_back(it->path().filename().string());
  }
  // Directory order is unspecified; sorting makes the result repeatable.
  std::sort(names.begin(), names.end());
  std::vector<NetworkInterface> result;
  result.reserve(names.size());
  for (const auto& name : names) {
    result.push_back(read(name));
  }
  return result;
}

std::optional<NetworkInterface> NetworkInterfaces::interfaceNamed(std::string_view name) const {
  // The name becomes part of a path, so anything that could lead out of the interface folder, or
  // name the folder itself, is turned away.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string_view::npos) {
    return std::nullopt;
  }
  std::error_code error;
  if (!std::filesystem::exists(root_ / kNetFolder / name, error)) {
    return std::nullopt;
  }
  return read(std::string(name));
}

std::optional<std::string> NetworkInterfaces::primaryInterfaceName() const {
  const auto route = defaultRoute();
  return route ? std::optional<std::string>(route->interface) : std::nullopt;
}

// Among the routes that are up and match every destination (destination and mask both 0), the one
// with the lowest metric wins: of 600 and 100, the second.
std::optional<NetworkInterfaces::DefaultRoute> NetworkInterfaces::defaultRoute() const {
  const auto table = SysfsFile::read(root_ / kRouteTable);
  if (!table) {
    return std::nullopt;
  }
  std::istringstream lines(*table);
  std::string line;
  std::getline(lines, line);  // column titles
  std::optional<DefaultRoute> best;
  unsigned long bestMetric = std::numeric_limits<unsigned long>::max();
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string name, destination, gateway, flags, refCount, use, metric, mask;
    if (!(fields >> name >> destination >> gateway >> flags >> refCount >> use >> metric >> mask)) {
      continue;
    }
    // std::stoul throws invalid_argument or out_of_range, both logic errors, so one bad number
    // drops only its own row.
    try {
      const bool isDefault = std::stoul(destination, nullptr, 16) == 0 && std::stoul(mask, nullptr, 16) == 0;
      const bool isUp = (std::stoul(flags, nullptr, 16) & kRouteUp) != 0;
      const unsigned long routeMetric = std::stoul(metric);
      // The strict comparison keeps the earlier row on equal metrics, and !best admits a first
      // route even if its metric is the largest possible value.
      if (isDefault && isUp && (!best || routeMetric < bestMetric)) {
        best = DefaultRoute{name, static_cast<std::uint32_t>(std::stoul(gateway, nullptr, 16))};
        bestMetric = routeMetric;
      }
    } catch (const std::logic_error&) {
      continue;  // a malformed line is not a route
    }
  }
  return best;
}

std::optional<MacAddress> NetworkInterfaces::defaultRouterMacAddress() const {
  const auto route = defaultRoute();
  // A gateway of 0 means the route leads straight onto the link, so there is no router to look up.
  if (!route || route->gateway == 0) {
    return std::nullopt;
  }
  // The table's hexadecimal is the address as it lies in memory: its first byte is the lowest.
  const std::uint32_t g = route->gateway;
  // The neighbour table writes addresses in dotted decimal, so the number is turned into that
  // form: 0x04030201 gives the parts 1, 2, 3 and 4.
  const std::string gateway = std::to_string(g & 0xff) + "." + std::to_string((g >> 8) & 0xff) + "." +
                              std::to_string((g >> 16) & 0xff) + "." + std::to_string(g >> 24);
  const auto table = SysfsFile::read(root_ / kNeighbourTable);
  if (!table) {
    return std::nullopt;
  }
  std::istringstream lines(*table);
  std::string line;
  std::getline(lines, line);  // column titles
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string address, type, flags, hardware, mask, device;
    // The device must match too, because the same address may also be listed on another interface.
    if (!(fields >> address >> type >> flags >> hardware >> mask >> device) || address != gateway ||
        device != route->interface) {
      continue;
    }
    try {
      // A row whose address is still being resolved lacks this bit: flags 0x0 are skipped, 0x2
      // goes on.
      if ((std::stoul(flags, nullptr, 16) & kNeighbourComplete) == 0) {
        continue;
      }
    } catch (const std::logic_error&) {
      continue;
    }
    if (auto mac = parseMacAddress(hardware); mac && !isZero(*mac)) {
      return mac;
    }
  }
  return std::nullopt;
}

// Either entry in the interface's folder is enough; an unknown interface has neither and answers
// false.
bool NetworkInterfaces::isWireless(const std::string& name) const {
  if (name.empty() || name.find('/') != std::string::npos || name == "." || name == "..") {
    return false;
  }
  std::error_code error;
  const auto folder = root_ / kNetFolder / name;
  return std::filesystem::is_directory(folder / "wireless", error) ||
         std::filesystem::exists(folder / "phy80211", error);
}

}  // namespace pal
