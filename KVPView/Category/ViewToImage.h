#pragma once
// NSView(ToImage): snapshots of a view and its subviews over its bounds, as an image or as encoded data.
// Main thread only.

#include <optional>

#include "pal/foundation/Value.h"
#include "pal/ui/Image.h"
#include "pal/ui/View.h"

namespace ToImage {

// The platform's numbering of bitmap file types.
enum BitmapImageFileType : unsigned {
  BitmapImageFileTypeTIFF = 0,
  BitmapImageFileTypeBMP = 1,
  BitmapImageFileTypeGIF = 2,
  BitmapImageFileTypeJPEG = 3,
  BitmapImageFileTypePNG = 4,
  BitmapImageFileTypeJPEG2000 = 5,
};

// One pixel per point, the bounds' size, transparent where nothing is drawn; nullptr for empty bounds.
pal::Ref<pal::Image> toImage(pal::View& view);
// toDataWithFileType with PNG.
std::optional<pal::Bytes> toData(pal::View& view);
// The snapshot encoded in the file type; no value for empty bounds or a type this build cannot write
// (only PNG is written).
std::optional<pal::Bytes> toDataWithFileType(pal::View& view, unsigned fileType);

}  // namespace ToImage
