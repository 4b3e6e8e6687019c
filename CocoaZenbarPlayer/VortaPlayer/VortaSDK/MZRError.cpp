#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"

#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"
#include "pal/foundation/Bundle.h"

namespace MZRError {

namespace {

// The table's text for the key, or empty when the table has none (a lookup that answers the key itself).
std::optional<std::string> tableText(const std::string& key) {
  auto bundle = pal::Bundle::mainBundle();
  if (!bundle) {
    return std::nullopt;
  }
  std::string text = bundle->localizedString(key, "", kLocalizedErrorTable);
  if (text == key) {
    return std::nullopt;
  }
  return text;
}

std::int64_t numberForKey(const pal::Error& error, const char* key) {
  auto it = error.userInfo().find(key);
  if (it == error.userInfo().end() || !it->second.isNumber()) {
    return 0;
  }
  return it->second.intValue();
}

}  // namespace

std::string localizedDescriptionWithDomain(const std::string&,
                                           std::int64_t module,
                                           std::int64_t code,
                                           std::int64_t) {
  const std::string moduleText = std::to_string(module);
  if (auto text = tableText(moduleText + "." + std::to_string(code))) {
    return *text;
  }
  if (auto text = tableText(moduleText + ".0")) {
    return *text;
  }
  // A table without a fallback text leaves the description empty rather than showing the key "0.0".
  return tableText("0.0").value_or("");
}

pal::Ref<pal::Error> errorWithDomain(const std::string& domain,
                                     std::int64_t module,
                                     std::int64_t code,
                                     std::int64_t detailCode,
                                     const std::optional<pal::Dictionary>& userInfo) {
  pal::Dictionary info = userInfo.value_or(pal::Dictionary{});
  info.insert_or_assign(kModuleCodeKey, module);
  info.insert_or_assign(kDetailCodeKey, detailCode);
  if (!info.contains(pal::kErrorLocalizedDescriptionKey)) {
    std::string description = localizedDescriptionWithDomain(domain, module, code, detailCode);
    if (!description.empty()) {
      info.insert_or_assign(pal::kErrorLocalizedDescriptionKey, std::move(description));
    }
  }
  auto error = pal::Error::make(domain, code, std::move(info));
  ZNP_LOG(ZNPLogLevelInfo, "NSError Create domain:" + domain + ", module:" + std::to_string(module) +
                               ", code:" + std::to_string(code) +
                               ", detaileCode:" + std::to_string(detailCode) +
                               ", userInfo:" + (userInfo ? pal::Value(*userInfo).description() : "(null)"));
  return error;
}

std::int64_t module(const pal::Error& error) {
  return numberForKey(error, kModuleCodeKey);
}

std::int64_t detailCode(const pal::Error& error) {
  return numberForKey(error, kDetailCodeKey);
}

bool isThreeSegmentStyle(const pal::Error& error) {
  return error.userInfo().contains(kModuleCodeKey) && error.userInfo().contains(kDetailCodeKey);
}

std::string errorCodeString(const pal::Error& error) {
  if (!isThreeSegmentStyle(error)) {
    return std::to_string(error.code());
  }
  return std::to_string(module(error)) + "." + std::to_string(error.code()) + "." +
         std::to_string(detailCode(error));
}

}  // namespace MZRError
