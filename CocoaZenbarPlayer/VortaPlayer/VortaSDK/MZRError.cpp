/*
 * Forwards the player core's error helpers to pal::ThreePartError and keeps no state of its own.
 * Creation is the one place that adds something, a callback through which the shared code writes
 * its log line to this module's logger; the other functions just read an existing error or look up
 * a text.
 */
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"

#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"

namespace MZRError {

pal::Ref<pal::Error> errorWithDomain(const std::string& domain,
                                     std::int64_t module,
                                     std::int64_t code,
                                     std::int64_t detailCode,
                                     const std::optional<pal::Dictionary>& userInfo) {
  return pal::ThreePartError::make(domain, module, code, detailCode, userInfo,
                                   [](const std::string& line) { ZNP_LOG(ZNPLogLevelInfo, line); });
}

std::string localizedDescriptionWithDomain(const std::string&,
                                           std::int64_t module,
                                           std::int64_t code,
                                           std::int64_t) {
  // Errors that differ in domain or detail code alone therefore get the same text.
  return pal::ThreePartError::localizedDescription(module, code);
}

std::int64_t module(const pal::Error& error) {
  return pal::ThreePartError::module(error);
}

std::int64_t detailCode(const pal::Error& error) {
  return pal::ThreePartError::detailCode(error);
}

bool isThreeSegmentStyle(const pal::Error& error) {
  return pal::ThreePartError::isThreeSegmentStyle(error);
}

std::string errorCodeString(const pal::Error& error) {
  return pal::ThreePartError::errorCodeString(error);
}

}  // namespace MZRError
