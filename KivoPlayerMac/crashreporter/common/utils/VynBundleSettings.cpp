/*
 * Answers a settings lookup from the bundle it was built with; a null bundle is treated like a
 * missing key.
 */
#include "KivoPlayerMac/crashreporter/common/utils/VynBundleSettings.h"

std::optional<std::string> VynBundleSettings::stringForKey(const std::string& key) const {
  if (!bundle_) {
    return std::nullopt;
  }
  const pal::Value value = bundle_->objectForInfoDictionaryKey(key);
  if (!value.isString()) {
    return std::nullopt;
  }
  return value.stringValue();
}
