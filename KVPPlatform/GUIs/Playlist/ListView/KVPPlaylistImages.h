#pragma once
// Images of the playlist screens, found by name among the main bundle's PNG resources.

#include <string_view>

#include "pal/ui/Image.h"

namespace KVPPlaylistImages {

// resources/<name>.png as an image; null when there is no such file or it does not decode.
pal::Ref<pal::Image> imageNamed(std::string_view name);

}  // namespace KVPPlaylistImages
