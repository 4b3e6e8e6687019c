#pragma once
// Cutting an image into slices: one slice along an axis, three parts (caps and a centre) or nine parts
// (corners, edges and centre) for stretch drawing. Positions count in points of the image's size from its
// left edge horizontally and from its bottom edge vertically.

#include <optional>
#include <vector>

#include "pal/ui/Geometry.h"
#include "pal/ui/Image.h"

namespace NineParts {

// The part between begin and end (clamped to the image) across the whole other axis. nullptr when begin
// lies past end; an image with no pixels when the slice has no width or height.
pal::Ref<pal::Image> sliceWithBegin(const pal::Image& image, double begin, double end, bool vertical);

// The slices [0, s], [s, s + c] and [s + c, s + c + e] along the axis; nothing when a length is negative
// or a slice cannot be cut.
std::optional<std::vector<pal::Ref<pal::Image>>> threePartsWithStartCaps(const pal::Image& image,
                                                                         double startCap,
                                                                         double centerFill,
                                                                         double endCap,
                                                                         bool vertical);

// Nine pieces, column by column from the left, each column from the image's bottom up: the top inset is
// the height of the first (bottom) strip of a column and the bottom inset that of its last (top) strip.
// Nothing when an inset is negative or a column cannot be cut.
std::optional<std::vector<pal::Ref<pal::Image>>> ninePartsWithEdgeInsets(const pal::Image& image,
                                                                         pal::EdgeInsets insets);

}  // namespace NineParts
