#pragma once
// KVPFeedbackRequest: the address of the feedback page: the device and program facts (the inner query),
// RSA-encrypted with the feedback service's public key, inside the outer query of the service's
// "/pc/submit" page. The service's host, application id and public key, and the product web site, are
// settings of the main bundle's information list, not part of the code.

#include <optional>
#include <string>

#include "pal/foundation/URL.h"
#include "pal/foundation/Value.h"

namespace KVPFeedbackRequest {

inline constexpr char kServiceHostKey[] = "KVPFeedbackServiceHost";
inline constexpr char kAppIdKey[] = "KVPFeedbackAppId";
inline constexpr char kPublicKeyKey[] = "KVPFeedbackPublicKey";
inline constexpr char kOfficialSiteKey[] = "KVPOfficialSiteAddress";

struct Settings {
  std::string serviceHost;  // a host name, with a port when needed; empty: no feedback page
  std::string appId;
  std::string publicKey;  // Base64 of the key's DER form
};

// The settings as the main bundle's information list has them (empty texts when absent).
Settings settings();
// Seconds since 1970, fraction included.
double now();

// "userid", "version", "hardware", "os", "deviceId", "timestamp".
pal::Dictionary innerQuery(double timestamp);
// "appId", "pid" ("1"), "data" (the encrypted inner query text, "" when encryption failed), "color"
// ("0096FF"), "locale" (the first preferred localization, else "en").
pal::Dictionary outerQuery(const Settings& settings, double timestamp);
// https://<host>/pc/submit?<outer query text> (http:// for a loopback host: 127.0.0.0/8, localhost);
// none when the host is empty or not a plain host name (so a setting cannot change where the request
// goes beyond the host it names).
std::optional<pal::URL> pageAddress(const Settings& settings, double timestamp);

}  // namespace KVPFeedbackRequest
