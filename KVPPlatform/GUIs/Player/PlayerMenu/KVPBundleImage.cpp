/*
 * Finds a PNG in the main bundle by its name without the extension, reads it whole into memory and
 * decodes it; a missing resource or an empty read gives null.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPBundleImage.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "pal/foundation/Bundle.h"
#include "pal/ui/PNGCodec.h"

namespace KVPBundleImage {

pal::Ref<pal::Image> imageNamed(std::string_view name) {
  const auto path = pal::Bundle::mainBundle()->pathForResource(name, "png");
  if (!path) {
    return nullptr;
  }
  std::ifstream file(*path, std::ios::binary);
  const std::vector<std::uint8_t> png{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  return png.empty() ? nullptr : pal::PNGCodec::decode(png);
}

}  // namespace KVPBundleImage
