#pragma once
// pal::Error: an error object with a domain, a code and a user-info dictionary. Shared by reference
// (errors travel in messages and payloads), so it is a pal::Object; nil is an empty Ref.

#include <cstdint>
#include <string>

#include "pal/foundation/Object.h"

namespace pal {

// Standard user-info keys.
inline constexpr const char* kErrorLocalizedDescriptionKey = "NSLocalizedDescription";
inline constexpr const char* kErrorUnderlyingErrorKey = "NSUnderlyingError";
inline constexpr const char* kErrorFilePathKey = "NSFilePath";

class Error : public Object {
 public:
  Error(std::string domain, std::int64_t code, Dictionary userInfo = {});
  static Ref<Error> make(std::string domain, std::int64_t code, Dictionary userInfo = {});

  const std::string& domain() const { return domain_; }
  std::int64_t code() const { return code_; }
  const Dictionary& userInfo() const { return userInfo_; }

  // The user-info description, or "The operation couldn't be completed. (<domain> error <code>.)".
  std::string localizedDescription() const;

  std::string className() const override { return "NSError"; }
  std::string description() const override;
  bool isEqual(const Error& other) const;

 private:
  std::string domain_;
  std::int64_t code_;
  Dictionary userInfo_;
};

// Domains that the platform layers use for their own failures.
inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";
inline constexpr const char* kCocoaErrorDomain = "NSCocoaErrorDomain";

// An error from errno (or the given code), with the path when one is known.
Ref<Error> posixError(int code, const std::string& path = {});

}  // namespace pal
