#pragma once
// VynErrorPopulator: makes the crash reporter's error objects (domain "VynErrorDomain", a code and the
// description under the localized-description key) and stores them in a caller's out-parameter.

#include <cstdint>
#include <string>

#include "pal/foundation/Error.h"

inline constexpr const char* kVynErrorDomain = "VynErrorDomain";

// Codes of the crash reporter's errors.
enum VynErrorCode : std::int64_t {
  kVynErrorBodyTransform = 5,       // compressing or enciphering a body failed
  kVynErrorEncoding = 7,            // encoding or decoding a packet failed
  kVynErrorNoRequestHeader = 8,     // no request header to send
  kVynErrorRequestNotStarted = 15,  // a request precondition failed
  kVynErrorTimedOut = 291,          // an in-process upload timed out
  kVynErrorAnswerRejected = 292,    // the HTTP answer was not accepted
};

class VynErrorPopulator {
 public:
  // Stores a new error in *error (replacing an earlier one) and answers true; answers false when error
  // is null.
  static bool populateError(pal::Ref<pal::Error>* error, std::int64_t code, const std::string& description);
};
