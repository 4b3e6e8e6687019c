#pragma once
// analyticskel::ZweDecodeException: the one exception the tagged encoding raises, for every decoding
// fault and for a string too long to encode.

#include <string>

#include "KivoPlayerMac/crashreporter/common/network/ZweException.h"

namespace analyticskel {

class ZweDecodeException : public ZweException {
 public:
  explicit ZweDecodeException(const std::string& message) : ZweException(message) {}
};

}  // namespace analyticskel
