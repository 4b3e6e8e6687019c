#pragma once
// pal::PNGCodec: PNG encoding and decoding of pal::Image through Cairo's PNG reader and writer.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "pal/ui/Image.h"

namespace pal {

class PNGCodec {
 public:
  // The PNG bytes of the image (8-bit RGBA, straight alpha as PNG requires); empty when encoding failed.
  static std::vector<std::uint8_t> encode(const Image& image);
  // The image in the bytes, or nullptr when they are not a whole, valid PNG.
  static Ref<Image> decode(const std::uint8_t* bytes, std::size_t size);
  static Ref<Image> decode(const std::vector<std::uint8_t>& bytes) {
    return decode(bytes.data(), bytes.size());
  }
};

}  // namespace pal
