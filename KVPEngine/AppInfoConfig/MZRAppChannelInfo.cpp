/*
 * Reads the distribution channel out of an information dictionary and offers it through getters
 * and by key. Reading is lenient: a missing or mistyped entry leaves its default instead of
 * failing.
 */
#include "KVPEngine/AppInfoConfig/MZRAppChannelInfo.h"

#include "pal/foundation/StringUtils.h"

namespace {

// Accepts the number 12 as well as the text "12"; a value of any other kind counts as 0.
std::int64_t integerEntry(const pal::Value& value) {
  if (const std::string* text = value.asString()) {
    return pal::integerValue(*text);
  }
  return value.isNumber() ? value.intValue() : 0;
}

}  // namespace

pal::Ref<MZRAppChannelInfo> MZRAppChannelInfo::appChannelInfo() {
  auto bundle = pal::Bundle::mainBundle();
  return std::make_shared<MZRAppChannelInfo>(bundle ? bundle->infoDictionary() : pal::Dictionary{});
}

MZRAppChannelInfo::MZRAppChannelInfo(const pal::Dictionary& infoDictionary) {
  auto it = infoDictionary.find("AppChannel");
  // Returning here leaves the defaults of the members in place: 0, 0 and no name.
  if (it == infoDictionary.end() || !it->second.isDictionary()) {
    return;
  }
  const pal::Value& channel = it->second;
  appChannelType_ = integerEntry(channel["AppChannelType"]);
  appChannelID_ = integerEntry(channel["AppChannelID"]);
  if (const std::string* name = channel["AppChannelName"].asString()) {
    appChannelName_ = *name;
  }
}

// These keys begin in lower case, unlike the property list's. An absent name gives a null value,
// not an empty text, and unknown keys go to the base class.
pal::Value MZRAppChannelInfo::valueForKey(std::string_view key) const {
  if (key == "appChannelType") {
    return appChannelType_;
  }
  if (key == "appChannelID") {
    return appChannelID_;
  }
  if (key == "appChannelName") {
    return appChannelName_ ? pal::Value(*appChannelName_) : pal::Value();
  }
  return pal::Object::valueForKey(key);
}
