#pragma once
// Errors of the HTTP service layer: the domain, its codes and the module numbers of the services, and the
// services' entry to the three-part error maker (pal::ThreePartError), which writes its creation line
// through the services' log.

#include <cstdint>
#include <optional>
#include <string>

#include "pal/foundation/Error.h"
#include "pal/foundation/ThreePartError.h"

inline constexpr char MZRCgiServiceErrorDomain[] = "com.wexmoor.kivoplayermac.error.cgi-service";

namespace MZRCgiServiceError {

inline constexpr std::int64_t kNoAddress = 130001;         // a report command has no address
inline constexpr std::int64_t kEmptyReply = 130002;        // a reply to be parsed is missing or empty
inline constexpr std::int64_t kInvalidJSON = 130003;       // a reply is not valid JSON
inline constexpr std::int64_t kNoDataDictionary = 130004;  // "ret" 0 without a "data" dictionary
inline constexpr std::int64_t kServiceRefused = 130006;    // the service answered with a failure
inline constexpr std::int64_t kTransportFailed = 140000;   // the transport failed (mapped entry points)

inline constexpr std::int64_t kUpgradeModule = 1017;
inline constexpr std::int64_t kDataReportModule = 1020;

inline constexpr const char* kModuleCodeKey = pal::ThreePartError::kModuleCodeKey;
inline constexpr const char* kDetailCodeKey = pal::ThreePartError::kDetailCodeKey;
inline constexpr const char* kLocalizedErrorTable = pal::ThreePartError::kLocalizedErrorTable;

// A new three-part error, made as the player core makes it (pal::ThreePartError::make); the creation
// line, with the caller's user info, is logged at info level.
pal::Ref<pal::Error> errorWithDomain(const std::string& domain,
                                     std::int64_t module,
                                     std::int64_t code,
                                     std::int64_t detailCode,
                                     const std::optional<pal::Dictionary>& userInfo = std::nullopt);

// The "moduleCode" / "detailCode" values; 0 when absent or not a number.
std::int64_t module(const pal::Error& error);
std::int64_t detailCode(const pal::Error& error);

}  // namespace MZRCgiServiceError
