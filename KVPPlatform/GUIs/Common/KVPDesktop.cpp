#include "KVPPlatform/GUIs/Common/KVPDesktop.h"

#include <mutex>
#include <utility>

#include "KVPEngine/LogManager/MZRLog.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"

namespace {

std::mutex gDesktopMutex;

std::shared_ptr<KVPDesktop>& installed() {
  static std::shared_ptr<KVPDesktop> desktop;
  return desktop;
}

const std::shared_ptr<KVPDesktop>& headless() {
  static const std::shared_ptr<KVPDesktop> desktop = std::make_shared<KVPHeadlessDesktop>();
  return desktop;
}

}  // namespace

std::shared_ptr<KVPDesktop> KVPDesktop::current() {
  std::lock_guard lock(gDesktopMutex);
  // Returns a shared pointer by value, so a caller's desktop stays alive even if install replaces
  // it during the call.
  return installed() ? installed() : headless();
}

std::shared_ptr<KVPDesktop> KVPDesktop::install(std::shared_ptr<KVPDesktop> desktop) {
  std::lock_guard lock(gDesktopMutex);
  return std::exchange(installed(), std::move(desktop));
}

void KVPHeadlessDesktop::toggleFullScreen(pal::Window& window, const pal::Ref<pal::Object>& sender) {
  WindowTop::headlessToggleFullScreen(window, sender);
}

void KVPHeadlessDesktop::beginAlert(pal::Window*, const Alert& alert, AlertCompletion completion) {
  MZR_LOG_WARN("No desktop to show the alert: " + alert.message +
               (alert.information.empty() ? std::string() : " " + alert.information));
  if (completion) {
    // Runs before beginAlert returns, so callers must be ready for the answer at that point.
    completion(kDismissedResponse);
  }
}

bool KVPHeadlessDesktop::openURL(const std::string& address) {
  MZR_LOG_INFO("No desktop to open " + address);
  return false;
}

void KVPHeadlessDesktop::revealFile(const std::string& path) {
  MZR_LOG_INFO("No desktop to reveal " + path);
}
