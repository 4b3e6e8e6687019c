/*
 * Cuts the text at the first ";" and the remainder at its first ".", then builds the error from
 * the three numbers.
 */
#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/P2PComponent.h"

#include "CocoaZenbarPlayer/VortaPlayer/VortaSDK/MZRError.h"
#include "pal/foundation/StringUtils.h"

namespace P2PComponent {

pal::Ref<pal::Error> errorWithP2PErrorString(std::string_view text) {
  if (text.empty()) {
    return nullptr;
  }
  std::int64_t module = 0;
  std::int64_t code = 0;
  std::int64_t detail = 0;
  if (auto semicolon = text.find(';'); semicolon != std::string_view::npos) {
    module = pal::intValue(text.substr(0, semicolon));
    std::string_view rest = text.substr(semicolon + 1);
    // The point is searched only behind the semicolon: "1.2;7" gives module 1, code 7 and detail
    // 0.
    if (auto point = rest.find('.'); point != std::string_view::npos) {
      code = pal::intValue(rest.substr(0, point));
      detail = pal::intValue(rest.substr(point + 1));
    } else {
      code = pal::intValue(rest);
    }
  }
  return MZRError::errorWithDomain(MZRAppP2PErrorDomain, module, code, detail);
}

}  // namespace P2PComponent
