#pragma once
// What the playlist's context menu sets on its items beyond the plain menu model: whether an item is
// hidden (the item's own flag, which the hosts honour) and the item's image (attached to the item, so a
// host that shows the menu reads it here).

#include "pal/ui/Image.h"
#include "pal/ui/MenuItem.h"

namespace KVPMenuItemAppearance {

// Off when never set.
void setHidden(const pal::Ref<pal::MenuItem>& item, bool hidden);
bool isHidden(const pal::MenuItem& item);

// Null removes the image.
void setImage(const pal::Ref<pal::MenuItem>& item, const pal::Ref<pal::Image>& image);
pal::Ref<pal::Image> image(const pal::MenuItem& item);

}  // namespace KVPMenuItemAppearance
