/*
 * Copies the reply's attributes into fields, converting the two integers and the boolean whether
 * they come as text or as native values and keeping the other six as received.
 */
#include "KVPEngine/Network/MZRUpgradeServiceResponese.h"

#include "pal/foundation/StringUtils.h"

namespace {

std::int64_t integerValue(const pal::Value& value) {
  // A length sent as the text "1048576" and one sent as the number 1048576 both give 1048576.
  return value.isString() ? pal::integerValue(value.stringValue()) : value.intValue();
}

bool boolOf(const pal::Value& value) {
  return value.isString() ? pal::boolValue(value.stringValue()) : value.boolValue();
}

}  // namespace

pal::Ref<MZRUpgradeServiceResponese> MZRUpgradeServiceResponese::initWithAttributes(
    const pal::Value& attributes) {
  return std::make_shared<MZRUpgradeServiceResponese>(attributes);
}

MZRUpgradeServiceResponese::MZRUpgradeServiceResponese(const pal::Value& attributes) {
  // Returning early leaves the defaults from the class declaration, so a malformed reply still
  // yields a usable object.
  if (!attributes.isDictionary()) {
    return;
  }
  updaterType_ = integerValue(attributes["updater_type"]);
  appVersion_ = attributes["app_version"];
  changes_ = attributes["changes"];
  packageUrl_ = attributes["package_url"];
  packageLength_ = integerValue(attributes["package_length"]);
  dsaSignature_ = attributes["dsaSignature"];
  forceUpdate_ = boolOf(attributes["forceUpdate"]);
  preview_ = attributes["preview"];
  changeNote_ = attributes["changeNote"];
}
