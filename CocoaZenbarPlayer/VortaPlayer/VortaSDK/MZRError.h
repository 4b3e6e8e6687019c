#pragma once
// Three-part errors of the player core: forwards to pal::ThreePartError, with the creation line written
// through the player core's logger. Also the error domains and user-info keys that the player core exports.

#include <cstdint>
#include <optional>
#include <string>

#include "pal/foundation/Error.h"
#include "pal/foundation/ThreePartError.h"

inline constexpr char CocoaZenbarPlayerErrorDomain[] = "CocoaZenbarPlayer";
inline constexpr char ZNPVortaPlayerErrorDomain[] = "ZNPVortaPlayer";
inline constexpr char MZRPlayerErrorDomain[] = "com.wexmoor.wexvideo.error.player";
inline constexpr char MZRAppP2PErrorDomain[] = "com.wexmoor.wexvideo.error.p2p";

inline constexpr char ZNPErrorMessageKey[] = "message";
inline constexpr char ZNPErrorFilePathKey[] = "filePath";
inline constexpr char ZNPErrorPayloadKey[] = "payload";
inline constexpr char ZNPErrorSDKErrorKey[] = "SDKError";

namespace MZRError {

inline constexpr const char* kModuleCodeKey = pal::ThreePartError::kModuleCodeKey;
inline constexpr const char* kDetailCodeKey = pal::ThreePartError::kDetailCodeKey;
inline constexpr const char* kLocalizedErrorTable = pal::ThreePartError::kLocalizedErrorTable;

// A new three-part error. "moduleCode" and "detailCode" replace any values in the given user info; a
// description from the table is added unless the caller gave one. The creation is logged at info level
// through ZNPLogger.
pal::Ref<pal::Error> errorWithDomain(const std::string& domain,
                                     std::int64_t module,
                                     std::int64_t code,
                                     std::int64_t detailCode,
                                     const std::optional<pal::Dictionary>& userInfo = std::nullopt);

// The table's text for "module.code", else for "module.0", else for "0.0"; "" when none has a text.
// The domain and the detail code take no part.
std::string localizedDescriptionWithDomain(const std::string& domain,
                                           std::int64_t module,
                                           std::int64_t code,
                                           std::int64_t detailCode);

// The "moduleCode" / "detailCode" values; 0 when absent or not a number.
std::int64_t module(const pal::Error& error);
std::int64_t detailCode(const pal::Error& error);
// Both keys are present.
bool isThreeSegmentStyle(const pal::Error& error);
// "module.code.detail" for a three-part error, else the code alone.
std::string errorCodeString(const pal::Error& error);

}  // namespace MZRError
