#pragma once
// Named images of the application bundle: "<name>.png" in the main bundle's resources, with "<name>@2x.png"
// for a backing scale of 2. A missing or unreadable image is none, and the caller shows nothing in its place.

#include <string_view>

#include "pal/ui/Image.h"

namespace KVPBundleImage {

pal::Ref<pal::Image> imageNamed(std::string_view name);

}  // namespace KVPBundleImage
