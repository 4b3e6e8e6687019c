#pragma once
// The text of a key in the application's strings table.

#include <string>
#include <string_view>

#include "pal/foundation/Bundle.h"

// The key's text in the application's strings (the key itself when there is none).
inline std::string localized(std::string_view key) {
  return pal::Bundle::mainBundle()->localizedString(key, "", "");
}
