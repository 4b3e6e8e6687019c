#pragma once
// The authentication-failure test on errors of the live service.

#include "pal/foundation/Error.h"

namespace KivoLive {

inline constexpr std::int64_t kAuthenticationFailureCode = 13083;

// True when the error's code is 13083, whatever its domain.
bool isAuthenticationFailureError(const pal::Error& error);

}  // namespace KivoLive
