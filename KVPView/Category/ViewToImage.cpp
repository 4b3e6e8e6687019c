/*
 * Draws a view into an image at scale 1 and, for the data forms, encodes that image as PNG, giving
 * no value as soon as a step yields nothing.
 */
#include "KVPView/Category/ViewToImage.h"

#include "pal/ui/PNGCodec.h"

namespace ToImage {

pal::Ref<pal::Image> toImage(pal::View& view) {
  return view.cacheDisplayInRect(view.bounds(), 1);
}

std::optional<pal::Bytes> toData(pal::View& view) {
  return toDataWithFileType(view, BitmapImageFileTypePNG);
}

std::optional<pal::Bytes> toDataWithFileType(pal::View& view, unsigned fileType) {
  // Refused before the snapshot, so an unsupported type costs no drawing.
  if (fileType != BitmapImageFileTypePNG) {
    return std::nullopt;
  }
  const pal::Ref<pal::Image> image = toImage(view);
  if (!image) {
    return std::nullopt;
  }
  std::vector<std::uint8_t> encoded = pal::PNGCodec::encode(*image);
  if (encoded.empty()) {
    return std::nullopt;
  }
  return pal::Bytes(encoded.begin(), encoded.end());
}

}  // namespace ToImage
