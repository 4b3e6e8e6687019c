#include "KVPEngine/DataReport/DataReportBase/MZRHaduDataReportCmd.h"

#include <ctime>

#include "KVPBaseKit/Device/MZRDevice.h"
#include "KVPEngine/AppInfoConfig/KVPConfig.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/StringUtils.h"
#include "pal/net/TransportSecurity.h"

MZRHaduDataReportCmd::MZRHaduDataReportCmd() {
  setRequestUrlString(collectURLString());
}

std::string MZRHaduDataReportCmd::setting(const char* key) {
  return pal::Bundle::mainBundle()->objectForInfoDictionaryKey(key).stringValue();
}

std::string MZRHaduDataReportCmd::collectURLString() {
  const std::string host = setting(kMZRDataReportCollectHostKey);
  // A host holding anything but a name, an address and a port would change the address's meaning.
  const bool plainHost = !host.empty() && host.find_first_of("/?#@ \\") == std::string::npos;
  if (!plainHost || setting(kMZRDataReportRC4KeyKey).empty()) {
    return "";
  }
  // Reports carry the device identifier and the MAC address: over https. Plain http is kept only for a
  // collect server on this machine's loopback (the tests' local servers), where nothing leaves the machine.
  const std::string scheme = pal::TransportSecurity::isLoopbackHost(hostName(host)) ? "http://" : "https://";
  return scheme + host + kCollectPath;
}

std::string MZRHaduDataReportCmd::hostName(const std::string& host) {
  if (host.starts_with("[")) {
    return host.substr(0, host.find(']') + 1);
  }
  return host.substr(0, host.find(':'));
}

void MZRHaduDataReportCmd::loadCommonReportDatas(MZRReportDataObj& data) {
  auto text = [](const std::optional<std::string>& value) {
    return value ? pal::Value(*value) : pal::Value();
  };
  data.setValueForKey(text(MZRDevice::deviceID()), "guid");
  data.setValueForKey(
      pal::format("%lld", static_cast<long long>(KVPConfig::appChannelInfo()->appChannelID())),
      "channelinfo");
  data.setValueForKey(static_cast<std::int64_t>(std::time(nullptr)), "startuptime");
  data.setValueForKey(text(MZRDevice::macAddress()), "mac_Address");
  data.setValueForKey(KVPConfig::appVersion(), "version");
  data.setValueForKey(KVPConfig::systemVersion(), "os_version");
  data.setValueForKey(MZRDevice::machine(), "devices");
}
