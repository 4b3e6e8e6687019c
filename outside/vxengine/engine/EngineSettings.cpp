/*
 * Holds two process-wide settings, the audio output and the open timeout. Each is taken from the
 * environment at its first read and then kept, unless a setter has stored a value before; later
 * changes to the environment have no effect. One mutex covers both, and getters return copies.
 */
#include "outside/vxengine/engine/EngineSettings.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

namespace vxengine {
namespace {

struct Values {
  std::mutex mutex;
  std::optional<std::string> audioOutput;
  std::optional<std::chrono::milliseconds> openTimeout;
};

Values& values() {
  static Values v;
  return v;
}

std::chrono::milliseconds timeoutFromEnvironment() {
  const char* text = std::getenv(EngineSettings::kOpenTimeoutVariable);
  long long ms = 0;
  if (text && *text) {
    const auto [end, ec] = std::from_chars(text, text + std::strlen(text), ms);
    // Only a whole positive number counts: "5000" gives 5000 ms, while "5s", "0" or an overflowing
    // number falls back to the default.
    if (ec == std::errc() && *end == '\0' && ms > 0)
      return std::chrono::milliseconds(ms);
  }
  return EngineSettings::kDefaultOpenTimeout;
}

}  // namespace

std::string EngineSettings::audioOutput() {
  auto& v = values();
  std::lock_guard lock(v.mutex);
  if (!v.audioOutput) {
    const char* text = std::getenv(kAudioOutputVariable);
    // An unset variable is stored as an empty string, so it is not looked up again.
    v.audioOutput = text ? std::string(text) : std::string();
  }
  return *v.audioOutput;
}

void EngineSettings::setAudioOutput(std::string driver) {
  auto& v = values();
  std::lock_guard lock(v.mutex);
  v.audioOutput = std::move(driver);
}

std::chrono::milliseconds EngineSettings::openTimeout() {
  auto& v = values();
  std::lock_guard lock(v.mutex);
  if (!v.openTimeout)
    v.openTimeout = timeoutFromEnvironment();
  return *v.openTimeout;
}

void EngineSettings::setOpenTimeout(std::chrono::milliseconds timeout) {
  auto& v = values();
  std::lock_guard lock(v.mutex);
  v.openTimeout = timeout.count() > 0 ? timeout : kDefaultOpenTimeout;
}

}  // namespace vxengine
