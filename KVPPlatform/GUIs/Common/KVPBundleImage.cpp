/*
 * Looks up images by name, leaving the search and loading to pal::Image.
 */
#include "KVPPlatform/GUIs/Common/KVPBundleImage.h"

namespace KVPBundleImage {

pal::Ref<pal::Image> imageNamed(std::string_view name) {
  return pal::Image::imageNamed(name);
}

}  // namespace KVPBundleImage
