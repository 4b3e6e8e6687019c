/*
 * Keeps the two extra settings in different places: the hidden flag on the menu item itself, the
 * image as an associated object that setImage() writes and image() reads under one key.
 */
#include "KVPPlatform/GUIs/Playlist/ListView/KVPMenuItemAppearance.h"

#include "pal/runtime/AssociatedObjects.h"

namespace KVPMenuItemAppearance {
namespace {

constexpr char kImageKey[] = "KVPMenuItemAppearance.image";

}  // namespace

void setHidden(const pal::Ref<pal::MenuItem>& item, bool hidden) {
  if (item) {
    item->setHidden(hidden);
  }
}

bool isHidden(const pal::MenuItem& item) {
  return item.isHidden();
}

void setImage(const pal::Ref<pal::MenuItem>& item, const pal::Ref<pal::Image>& image) {
  if (item) {
    // Retain makes the item hold the image, so the caller may let go of its own reference.
    pal::runtime::setAssociatedObject(*item, kImageKey, image ? pal::Value(image) : pal::Value(),
                                      pal::runtime::AssociationPolicy::Retain);
  }
}

pal::Ref<pal::Image> image(const pal::MenuItem& item) {
  return pal::runtime::associatedObjectAs<pal::Image>(item, kImageKey);
}

}  // namespace KVPMenuItemAppearance
