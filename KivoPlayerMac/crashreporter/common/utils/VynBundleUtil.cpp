/*
 * Looks up fixed keys in the main bundle's information dictionary. The public getters go through
 * infoString, which passes a value on only when it is text, so a missing key and a number look the
 * same to callers.
 */
#include "KivoPlayerMac/crashreporter/common/utils/VynBundleUtil.h"

#include "pal/foundation/Bundle.h"

std::optional<std::string> VynBundleUtil::infoString(const char* key) {
  const pal::Value value = pal::Bundle::mainBundle()->objectForInfoDictionaryKey(key);
  if (const auto* text = value.asString()) {
    return *text;
  }
  return std::nullopt;
}

std::optional<std::string> VynBundleUtil::getBundleId() {
  return infoString("CFBundleIdentifier");
}

std::optional<std::string> VynBundleUtil::getBundleVersion() {
  return infoString("CFBundleVersion");
}

std::optional<std::string> VynBundleUtil::getBundleShortVer() {
  return infoString("CFBundleShortVersionString");
}

std::optional<std::string> VynBundleUtil::getKBTCIBuildUUID() {
  return infoString("com.wexmoor.kbt.uuid");
}
