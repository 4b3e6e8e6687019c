#pragma once
// VynSettings: where the crash reporter reads its settings (the two body-cipher keys among them). Unless
// another source is installed, the main bundle's information dictionary is read; for a key the source
// lacks, the built-in defaults hold.

#include <memory>
#include <optional>
#include <string>

class VynSettings {
 public:
  // Setting names, as they appear in the information property list.
  static constexpr const char* kRequestCipherKey = "VynRequestBodyCipherKey";
  static constexpr const char* kResponseCipherKey = "VynResponseBodyCipherKey";
  // The crash-report service's host name; empty (the default) until the service is configured.
  static constexpr const char* kServiceHost = "VynCrashReportServiceHost";

  virtual ~VynSettings() = default;
  virtual std::optional<std::string> stringForKey(const std::string& key) const = 0;

  // The process-wide source; nullptr goes back to the main bundle's information dictionary.
  static void setShared(std::shared_ptr<const VynSettings> settings);
  static std::shared_ptr<const VynSettings> shared();

  // The key that enciphers request bodies, and the one that deciphers answer bodies. Both are DES keys
  // because the crash-report service speaks DES; they obfuscate rather than protect.
  static std::string requestCipherKey();
  static std::string responseCipherKey();
  static std::string defaultRequestCipherKey();
  static std::string defaultResponseCipherKey();
  static std::string serviceHost();
  // "https://<host>/analytics/vynsync"; empty while no host is configured.
  static std::string defaultEndpoint();
};
