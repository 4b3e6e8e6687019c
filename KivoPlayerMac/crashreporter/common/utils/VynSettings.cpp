/*
 * Answers each setting from the installed source, or from a main-bundle source made for that call
 * when none is installed, and falls back to a built-in value for a missing key. The installed
 * pointer is shared state behind one mutex.
 */
#include "KivoPlayerMac/crashreporter/common/utils/VynSettings.h"

#include <mutex>

#include "KivoPlayerMac/crashreporter/common/utils/VynBundleSettings.h"

namespace {

std::mutex& settingsMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<const VynSettings>& sharedSettings() {
  static std::shared_ptr<const VynSettings> settings;
  return settings;
}

std::string settingOrDefault(const char* key, std::string fallback) {
  if (const auto settings = VynSettings::shared()) {
    // Only a missing key brings the fallback; a key present with an empty value returns that empty
    // value.
    if (auto value = settings->stringForKey(key)) {
      return *value;
    }
  }
  return fallback;
}

}  // namespace

void VynSettings::setShared(std::shared_ptr<const VynSettings> settings) {
  std::lock_guard lock(settingsMutex());
  sharedSettings() = std::move(settings);
}

std::shared_ptr<const VynSettings> VynSettings::shared() {
  {
    // The lock covers just the pointer copy. The returned shared_ptr keeps its source alive even
    // if setShared replaces it meanwhile.
    std::lock_guard lock(settingsMutex());
    if (sharedSettings()) {
      return sharedSettings();
    }
  }
  return std::make_shared<VynBundleSettings>(pal::Bundle::mainBundle());
}

std::string VynSettings::defaultRequestCipherKey() {
  return "~=%R$W&?";
}

std::string VynSettings::defaultResponseCipherKey() {
  return "T[%P=P%]";
}

std::string VynSettings::requestCipherKey() {
  return settingOrDefault(kRequestCipherKey, defaultRequestCipherKey());
}

std::string VynSettings::responseCipherKey() {
  return settingOrDefault(kResponseCipherKey, defaultResponseCipherKey());
}

std::string VynSettings::serviceHost() {
  return settingOrDefault(kServiceHost, std::string());
}

std::string VynSettings::defaultEndpoint() {
  const std::string host = serviceHost();
  return host.empty() ? std::string() : "https://" + host + "/analytics/vynsync";
}
