/*
 * Assembles the address of the feedback page from bundle settings, device facts and a
 * caller-supplied time. pageAddress first checks the host, then asks outerQuery for the query,
 * which in turn encrypts the text of innerQuery. Missing settings travel through as empty texts;
 * only an unfit host stops the address from being made. No state is kept between calls.
 */
#include "KVPPlatform/GUIs/Menu/KVPFeedbackRequest.h"

#include <cctype>
#include <chrono>
#include <cstdio>

#include "KVPBaseKit/Category/UrlParameter.h"
#include "KVPBaseKit/Device/MZRDevice.h"
#include "KVPBaseKit/RSA/RSA.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/ProcessInfo.h"
#include "pal/net/TransportSecurity.h"

namespace KVPFeedbackRequest {

namespace {

// A missing entry and one that is not a string both give an empty text, so callers need a single
// check.
std::string infoText(std::string_view key) {
  const pal::Value value = pal::Bundle::mainBundle()->objectForInfoDictionaryKey(key);
  const std::string* text = value.asString();
  return text ? *text : std::string();
}

// Letters, digits, dots and hyphens, with an optional ":port".
bool isPlainHost(const std::string& host) {
  if (host.empty()) {
    return false;
  }
  // With no colon, find gives npos and substr takes the whole text as the name. Characters such as
  // "/", "@" or "?" are refused, since they would end or shift the host part of the address.
  const std::size_t colon = host.find(':');
  const std::string name = host.substr(0, colon);
  if (name.empty()) {
    return false;
  }
  for (char c : name) {
    // The cast matters: isalnum and isdigit are undefined for negative values, which a plain char
    // may hold for non-ASCII bytes.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') {
      return false;
    }
  }
  if (colon != std::string::npos) {
    const std::string port = host.substr(colon + 1);
    // "localhost:8080" passes, while "localhost:" and a six-digit port do not. A second colon ends
    // up in the port text and fails the digit test.
    if (port.empty() || port.size() > 5) {
      return false;
    }
    for (char c : port) {
      if (!std::isdigit(static_cast<unsigned char>(c))) {
        return false;
      }
    }
  }
  return true;
}

}  // namespace

Settings settings() {
  return Settings{infoText(kServiceHostKey), infoText(kAppIdKey), infoText(kPublicKeyKey)};
}

double now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

pal::Dictionary innerQuery(double timestamp) {
  // One device id serves as both "userid" and "deviceId"; it is empty when the device gives none.
  const std::string device = MZRDevice::deviceID().value_or("");
  const pal::OperatingSystemVersion os = pal::ProcessInfo::operatingSystemVersion();
  // Three 64-bit numbers of at most 20 characters, two dots and the final zero need 63 bytes, so
  // 64 are enough.
  char version[64];
  std::snprintf(version, sizeof version, "%ld.%ld.%ld", os.majorVersion, os.minorVersion, os.patchVersion);
  return pal::Dictionary{
      {"userid", pal::Value(device)},
      {"version", pal::Value(infoText("CFBundleShortVersionString"))},
      {"hardware", pal::Value(MZRDevice::machine())},
      {"os", pal::Value(std::string(version))},
      {"deviceId", pal::Value(device)},
      {"timestamp", pal::Value(timestamp)},
  };
}

pal::Dictionary outerQuery(const Settings& settings, double timestamp) {
  const std::string inner = UrlParameter::stringValueForUrlQuery(innerQuery(timestamp));
  // A failed encryption leaves "data" empty and the page address is still made.
  const std::string data = RSA::encryptString(inner, settings.publicKey).value_or("");
  const std::vector<std::string> localizations = pal::Bundle::mainBundle()->preferredLocalizations();
  return pal::Dictionary{
      {"appId", pal::Value(settings.appId)},
      {"pid", pal::Value("1")},
      {"data", pal::Value(data)},
      {"color", pal::Value("0096FF")},
      {"locale", pal::Value(localizations.empty() ? std::string("en") : localizations.front())},
  };
}

std::optional<pal::URL> pageAddress(const Settings& settings, double timestamp) {
  if (!isPlainHost(settings.serviceHost)) {
    return std::nullopt;
  }
  // The page carries the device's facts: over https. Plain http is kept only for a service on this
  // machine's loopback, where nothing leaves the machine (the rule of every client of the program).
  const std::string name = settings.serviceHost.substr(0, settings.serviceHost.find(':'));
  // The loopback test gets the name without its port, while the address keeps it: "localhost:8080"
  // is tested as "localhost" and reached over http on port 8080.
  const char* scheme = pal::TransportSecurity::isLoopbackHost(name) ? "http://" : "https://";
  return pal::URL::URLWithString(scheme + settings.serviceHost + "/pc/submit?" +
                                 UrlParameter::stringValueForUrlQuery(outerQuery(settings, timestamp)));
}

}  // namespace KVPFeedbackRequest
