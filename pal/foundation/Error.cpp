/*
 * Builds error objects and renders them as text. Neither text is stored: the short one prefers the
 * user-info entry and falls back to domain and code, and the long one wraps it with the whole
 * dictionary.
 */
#include "pal/foundation/Error.h"

#include <cstring>

namespace pal {

Error::Error(std::string domain, std::int64_t code, Dictionary userInfo)
    : domain_(std::move(domain)), code_(code), userInfo_(std::move(userInfo)) {}

Ref<Error> Error::make(std::string domain, std::int64_t code, Dictionary userInfo) {
  return std::make_shared<Error>(std::move(domain), code, std::move(userInfo));
}

std::string Error::localizedDescription() const {
  // An entry that is present but not a string is passed over, so stringValue is called on strings
  // alone.
  auto text = userInfo_.find(kErrorLocalizedDescriptionKey);
  if (text != userInfo_.end() && text->second.isString()) {
    return text->second.stringValue();
  }
  return "The operation couldn't be completed. (" + domain_ + " error " + std::to_string(code_) + ".)";
}

std::string Error::description() const {
  return "Error Domain=" + domain_ + " Code=" + std::to_string(code_) + " \"" + localizedDescription() +
         "\" UserInfo=" + Value(userInfo_).description();
}

bool Error::isEqual(const Error& other) const {
  return domain_ == other.domain_ && code_ == other.code_ && userInfo_ == other.userInfo_;
}

Ref<Error> posixError(int code, const std::string& path) {
  Dictionary info{{kErrorLocalizedDescriptionKey, std::string(std::strerror(code))}};
  // Without a path the key is left out altogether, which isEqual, comparing the dictionaries,
  // would notice.
  if (!path.empty()) {
    info[kErrorFilePathKey] = path;
  }
  return Error::make(kPOSIXErrorDomain, code, std::move(info));
}

}  // namespace pal
