#pragma once
// analyticskel::ZweException: the base of the tagged encoding's exceptions; a runtime error with a text.

#include <stdexcept>
#include <string>

namespace analyticskel {

class ZweException : public std::runtime_error {
 public:
  explicit ZweException(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace analyticskel
