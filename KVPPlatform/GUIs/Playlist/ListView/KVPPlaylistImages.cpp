/*
 * Looks the name up in the main bundle, reads the file and decodes it, and the first of these
 * steps to fail ends the search with null.
 */
#include "KVPPlatform/GUIs/Playlist/ListView/KVPPlaylistImages.h"

#include "pal/foundation/Bundle.h"
#include "pal/foundation/FileUtils.h"
#include "pal/ui/PNGCodec.h"

namespace KVPPlaylistImages {

pal::Ref<pal::Image> imageNamed(std::string_view name) {
  const auto path = pal::Bundle::mainBundle()->pathForResource(name, "png");
  if (!path) {
    return nullptr;
  }
  const auto bytes = pal::FileUtils::readFile(*path);
  return bytes ? pal::PNGCodec::decode(*bytes) : nullptr;
}

}  // namespace KVPPlaylistImages
