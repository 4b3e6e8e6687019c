/*
 * Forwards to pal::ThreePartError, both to make errors and to read their module and detail codes,
 * and adds only the services' logging.
 */
#include "KVPEngine/Network/CGIService/MZRCgiServiceError.h"

#include "KVPEngine/LogManager/MZRLog.h"

namespace MZRCgiServiceError {

pal::Ref<pal::Error> errorWithDomain(const std::string& domain,
                                     std::int64_t module,
                                     std::int64_t code,
                                     std::int64_t detailCode,
                                     const std::optional<pal::Dictionary>& userInfo) {
  // The lambda is the sink for the creation line; the other arguments pass through unchanged.
  return pal::ThreePartError::make(domain, module, code, detailCode, userInfo,
                                   [](const std::string& line) { MZR_LOG_INFO(line); });
}

std::int64_t module(const pal::Error& error) {
  return pal::ThreePartError::module(error);
}

std::int64_t detailCode(const pal::Error& error) {
  return pal::ThreePartError::detailCode(error);
}

}  // namespace MZRCgiServiceError
