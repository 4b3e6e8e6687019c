/*
 * Tests an error by its code alone, without consulting its domain.
 */
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/KivoLive.h"

namespace KivoLive {

bool isAuthenticationFailureError(const pal::Error& error) {
  return error.code() == kAuthenticationFailureCode;
}

}  // namespace KivoLive
