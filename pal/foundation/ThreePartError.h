#pragma once
// Three-part errors: an ordinary error whose user info also carries a module ("moduleCode") and a detail
// code ("detailCode"); the error's own code is the middle part. Written "module.code.detail", described
// from the "LocalizedError" strings table of the main bundle. The player core and the engine services both
// make and read their errors through this one maker; each passes its own log writer for the creation line.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pal/foundation/Error.h"

namespace pal {

class ThreePartError {
 public:
  static constexpr char kModuleCodeKey[] = "moduleCode";
  static constexpr char kDetailCodeKey[] = "detailCode";
  // The strings table the descriptions come from.
  static constexpr char kLocalizedErrorTable[] = "LocalizedError";

  // Receives the creation line; each layer writes it through its own logger.
  using CreationLog = std::function<void(const std::string& line)>;

  // A new three-part error. "moduleCode" and "detailCode" replace any values in the given user info; a
  // non-empty description from the table is added unless the caller gave one. The creation line (with the
  // user info as the caller gave it) goes to `log` after the error is made.
  static Ref<Error> make(const std::string& domain,
                         std::int64_t module,
                         std::int64_t code,
                         std::int64_t detailCode,
                         const std::optional<Dictionary>& userInfo,
                         const CreationLog& log);

  // The table's text for "module.code", else for "module.0", else for "0.0"; "" when none has a text.
  static std::string localizedDescription(std::int64_t module, std::int64_t code);

  // The "moduleCode" / "detailCode" values; 0 when absent or not a number.
  static std::int64_t module(const Error& error);
  static std::int64_t detailCode(const Error& error);
  // Both keys are present.
  static bool isThreeSegmentStyle(const Error& error);
  // "module.code.detail" for a three-part error, else the code alone.
  static std::string errorCodeString(const Error& error);
};

}  // namespace pal
