#pragma once
// pal::URLRequest: what a web view is asked to load: an address, an HTTP method and an optional body.

#include <optional>
#include <string>

#include "pal/foundation/URL.h"

namespace pal {

struct URLRequest {
  URL url;
  std::string HTTPMethod = "GET";
  std::optional<std::string> HTTPBody;

  static URLRequest requestWithURL(URL address) {
    return URLRequest{std::move(address), "GET", std::nullopt};
  }
};

}  // namespace pal
