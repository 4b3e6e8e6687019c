/*
 * Copies pixels between images and Cairo image surfaces in both directions. Images hold tightly
 * packed bytes in R, G, B, A order, while Cairo holds 32-bit words in rows that are a stride
 * apart, so each pixel is repacked. Both sides use premultiplied alpha, so the colour values need
 * no arithmetic. Each result owns its own copy of the pixels.
 */
#include "pal/ui/CairoSupport.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace pal::detail {

SurfacePtr surfaceFromImage(const Image& image) {
  return surfaceFromImage(image, 0, 0, image.width(), image.height());
}

SurfacePtr surfaceFromImage(const Image& image, int x, int y, int width, int height) {
  SurfacePtr surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  cairo_surface_flush(surface.get());
  unsigned char* data = cairo_image_surface_get_data(surface.get());
  const int stride = cairo_image_surface_get_stride(surface.get());
  // When creation fails, Cairo returns an error surface with no data, not null. It is handed back
  // as it is, so a non-null result does not prove success.
  if (!data) {
    return surface;
  }
  const std::size_t rowBytes = std::size_t(image.width()) * 4;
  for (int row = 0; row < height; ++row) {
    auto* out = reinterpret_cast<std::uint32_t*>(data + std::ptrdiff_t(row) * stride);
    const std::uint8_t* source = image.pixels().data() + std::size_t(y + row) * rowBytes + std::size_t(x) * 4;
    for (int column = 0; column < width; ++column, source += 4) {
      // Building a whole word makes the code independent of byte order: bytes 10, 20, 30, ff (hex)
      // become 0xff102030.
      out[column] = (std::uint32_t(source[3]) << 24) | (std::uint32_t(source[0]) << 16) |
                    (std::uint32_t(source[1]) << 8) | std::uint32_t(source[2]);
    }
  }
  // Cairo requires this after direct writes, as it requires the flush before them; otherwise it
  // may go on using stale contents.
  cairo_surface_mark_dirty(surface.get());
  return surface;
}

Ref<Image> imageFromSurface(cairo_surface_t* surface) {
  if (!surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE) {
    return nullptr;
  }
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  if (format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) {
    return nullptr;
  }
  // RGB24 has the same layout with an unused top byte: such a picture is opaque.
  const std::uint32_t opaque = format == CAIRO_FORMAT_RGB24 ? 0xff000000u : 0;
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface);
  const int height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  // The size limits are checked before the buffer is allocated, and a finished surface is caught
  // by its null data.
  if (!data || width < 1 || height < 1 || width > Image::kMaxDimension || height > Image::kMaxDimension) {
    return nullptr;
  }
  std::vector<std::uint8_t> pixels(std::size_t(width) * std::size_t(height) * 4);
  std::uint8_t* out = pixels.data();
  for (int y = 0; y < height; ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(data + std::ptrdiff_t(y) * stride);
    for (int x = 0; x < width; ++x, out += 4) {
      // For RGB24 this forces alpha to 255, as the top byte is undefined there; for ARGB32 the
      // mask is 0 and changes nothing.
      const std::uint32_t p = row[x] | opaque;
      out[0] = std::uint8_t(p >> 16);
      out[1] = std::uint8_t(p >> 8);
      out[2] = std::uint8_t(p);
      out[3] = std::uint8_t(p >> 24);
    }
  }
  // The buffer is exactly width x height pixels: the image takes it as it is, with no second copy.
  return std::make_shared<Image>(Image::PrivateTag{}, width, height, std::move(pixels));
}

}  // namespace pal::detail
