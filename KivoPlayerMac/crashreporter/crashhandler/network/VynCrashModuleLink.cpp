/*
 * Keeps one crash-module link for the whole process behind a mutex and falls back to a default
 * that answers from the settings.
 */
#include "KivoPlayerMac/crashreporter/crashhandler/network/VynCrashModuleLink.h"

#include <mutex>

#include "KivoPlayerMac/crashreporter/common/utils/VynSettings.h"

namespace {

std::mutex& linkMutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<VynCrashModuleLink>& installedLink() {
  static std::shared_ptr<VynCrashModuleLink> link;
  return link;
}

}  // namespace

void VynCrashModuleLink::setShared(std::shared_ptr<VynCrashModuleLink> link) {
  std::lock_guard lock(linkMutex());
  installedLink() = std::move(link);
}

std::shared_ptr<VynCrashModuleLink> VynCrashModuleLink::shared() {
  std::lock_guard lock(linkMutex());
  // An empty slot, at first use or after setShared(nullptr), is filled here under the same lock,
  // so callers never receive nullptr.
  if (!installedLink()) {
    installedLink() = std::make_shared<VynDefaultCrashModuleLink>();
  }
  return installedLink();
}

std::optional<std::string> VynDefaultCrashModuleLink::targetUrl(int) const {
  std::string endpoint = VynSettings::defaultEndpoint();
  if (endpoint.empty()) {
    return std::nullopt;
  }
  return endpoint;
}
