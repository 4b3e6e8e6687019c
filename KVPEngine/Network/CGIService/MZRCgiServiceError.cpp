#include "KVPEngine/Network/CGIService/MZRCgiServiceError.h"

#include "KVPEngine/LogManager/MZRLog.h"
#include "pal/foundation/Bundle.h"
#include "pal/foundation/StringUtils.h"

namespace MZRCgiServiceError {

namespace {

// The table's text for the key; a text equal to its key counts as missing.
std::optional<std::string> tableText(const std::string& key) {
  std::string text = pal::Bundle::mainBundle()->localizedString(key, "", kLocalizedErrorTable);
  if (text.empty() || text == key) {
    return std::nullopt;
  }
  return text;
}

std::int64_t numberForKey(const pal::Error& error, const char* key) {
  auto found = error.userInfo().find(key);
  return found != error.userInfo().end() && found->second.isNumber() ? found->second.intValue() : 0;
}

}  // namespace

pal::Ref<pal::Error> errorWithDomain(const std::string& domain,
                                     std::int64_t module,
                                     std::int64_t code,
                                     std::int64_t detailCode,
                                     const std::optional<pal::Dictionary>& userInfo) {
  pal::Dictionary info = userInfo.value_or(pal::Dictionary{});
  info[kModuleCodeKey] = module;
  info[kDetailCodeKey] = detailCode;
  if (!info.contains(pal::kErrorLocalizedDescriptionKey)) {
    std::optional<std::string> text =
        tableText(pal::format("%lld.%lld", static_cast<long long>(module), static_cast<long long>(code)));
    if (!text) {
      text = tableText(pal::format("%lld.0", static_cast<long long>(module)));
    }
    if (text) {
      info[pal::kErrorLocalizedDescriptionKey] = *text;
    }
  }
  MZR_LOG_DEBUG(pal::format("NSError Create domain:%s, module:%lld, code:%lld, detaileCode:%lld",
                            domain.c_str(), static_cast<long long>(module), static_cast<long long>(code),
                            static_cast<long long>(detailCode)));
  return pal::Error::make(domain, code, std::move(info));
}

std::int64_t module(const pal::Error& error) {
  return numberForKey(error, kModuleCodeKey);
}

std::int64_t detailCode(const pal::Error& error) {
  return numberForKey(error, kDetailCodeKey);
}

}  // namespace MZRCgiServiceError
