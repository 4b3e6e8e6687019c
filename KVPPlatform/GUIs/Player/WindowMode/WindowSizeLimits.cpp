/*
 * Keeps a window's minimum size on the window itself, as an associated array of two numbers, width
 * first and height second.
 */
#include "KVPPlatform/GUIs/Player/WindowMode/WindowSizeLimits.h"

#include <algorithm>

#include "pal/runtime/AssociatedObjects.h"

namespace WindowSizeLimits {

namespace {

constexpr char kMinSizeKey[] = "WindowSizeLimits.minSize";

}  // namespace

pal::Size minSize(const pal::Window& window) {
  const pal::Value stored = pal::runtime::associatedObject(window, kMinSizeKey);
  const pal::Array* sides = stored.asArray();
  // A window with nothing stored ends up here and answers 0 x 0.
  if (!sides || sides->size() != 2) {
    return {};
  }
  return {(*sides)[0].doubleValue(), (*sides)[1].doubleValue()};
}

void setMinSize(pal::Window& window, pal::Size size) {
  pal::runtime::setAssociatedObject(
      window, kMinSizeKey, pal::Value(pal::Array{std::max(0.0, size.width), std::max(0.0, size.height)}));
}

}  // namespace WindowSizeLimits
