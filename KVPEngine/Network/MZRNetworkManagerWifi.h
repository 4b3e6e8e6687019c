#pragma once
// MZRNetworkManagerWifi: the name (SSID) of the Wi-Fi network the machine's primary connection goes
// through, as NetworkManager tells it over the system bus: the primary active connection, its devices, the
// access point a Wi-Fi device is joined to, and that access point's SSID. Nothing when there is no bus, no
// NetworkManager, no Wi-Fi device on the primary connection, or no answer within a short time.

#include <optional>
#include <string>

class MZRNetworkManagerWifi {
 public:
  // The bus to ask: the system bus when empty; tests give the address of a bus of their own.
  explicit MZRNetworkManagerWifi(std::string busAddress = {}) : busAddress_(std::move(busAddress)) {}

  // Waits at most this long for each answer of the service.
  static constexpr int kAnswerTimeoutMs = 500;

  std::optional<std::string> networkName() const;

 private:
  std::string busAddress_;
};
