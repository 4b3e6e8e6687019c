/*
 * Builds errors that carry three numbers and reads those numbers back. Creation copies the
 * caller's user info, writes the two outer numbers into the copy, looks up a description when the
 * caller has none, and passes a line to the log writer after the error exists. The readers use the
 * same two keys, so an error that got them by another route reads the same way. No state is kept
 * here: the bundle is asked at each lookup.
 */
#include "pal/foundation/ThreePartError.h"

#include "pal/foundation/Bundle.h"

namespace pal {

namespace {

// The table's text for the key, or nothing when the table has none (a lookup that answers the key itself).
std::optional<std::string> tableText(const std::string& key) {
  auto bundle = Bundle::mainBundle();
  if (!bundle) {
    return std::nullopt;
  }
  std::string text = bundle->localizedString(key, "", ThreePartError::kLocalizedErrorTable);
  if (text == key) {
    return std::nullopt;
  }
  return text;
}

// A value of another type, such as the text "7", also gives 0. A caller that must tell a stored 0
// from a missing key has to test for the key itself.
std::int64_t numberForKey(const Error& error, const char* key) {
  auto it = error.userInfo().find(key);
  if (it == error.userInfo().end() || !it->second.isNumber()) {
    return 0;
  }
  return it->second.intValue();
}

}  // namespace

Ref<Error> ThreePartError::make(const std::string& domain,
                                std::int64_t module,
                                std::int64_t code,
                                std::int64_t detailCode,
                                const std::optional<Dictionary>& userInfo,
                                const CreationLog& log) {
  // Work on a copy, because the log line below still needs the caller's user info as it came in.
  Dictionary info = userInfo.value_or(Dictionary{});
  info.insert_or_assign(kModuleCodeKey, module);
  info.insert_or_assign(kDetailCodeKey, detailCode);
  // Presence alone decides, so a description the caller set to "" is kept and the table is not
  // consulted.
  if (!info.contains(kErrorLocalizedDescriptionKey)) {
    std::string description = localizedDescription(module, code);
    if (!description.empty()) {
      info.insert_or_assign(kErrorLocalizedDescriptionKey, std::move(description));
    }
  }
  auto error = Error::make(domain, code, std::move(info));
  // An empty std::function tests false, so a caller without a logger can pass one.
  if (log) {
    log("NSError Create domain:" + domain + ", module:" + std::to_string(module) +
        ", code:" + std::to_string(code) + ", detaileCode:" + std::to_string(detailCode) +
        ", userInfo:" + (userInfo ? Value(*userInfo).description() : "(null)"));
  }
  return error;
}

std::string ThreePartError::localizedDescription(std::int64_t module, std::int64_t code) {
  // Module 3 with code 12 tries "3.12", then "3.0", then "0.0".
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

std::int64_t ThreePartError::module(const Error& error) {
  return numberForKey(error, kModuleCodeKey);
}

std::int64_t ThreePartError::detailCode(const Error& error) {
  return numberForKey(error, kDetailCodeKey);
}

bool ThreePartError::isThreeSegmentStyle(const Error& error) {
  // The value types are not checked: an error whose "moduleCode" is a text still counts, and
  // errorCodeString then writes 0 for that part.
  return error.userInfo().contains(kModuleCodeKey) && error.userInfo().contains(kDetailCodeKey);
}

std::string ThreePartError::errorCodeString(const Error& error) {
  if (!isThreeSegmentStyle(error)) {
    return std::to_string(error.code());
  }
  return std::to_string(module(error)) + "." + std::to_string(error.code()) + "." +
         std::to_string(detailCode(error));
}

}  // namespace pal
