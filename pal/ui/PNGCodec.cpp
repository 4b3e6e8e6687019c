/*
 * Converts images to and from PNG bytes in memory by giving Cairo callbacks in place of a file.
 * Encoding appends each chunk to a vector; decoding copies chunks out through a cursor that
 * remembers how far it has read. Failures show up as Cairo statuses and become an empty vector or
 * nullptr.
 */
#include "pal/ui/PNGCodec.h"

#include <cstring>

#include "pal/ui/CairoSupport.h"

namespace pal {

namespace {

struct ReadCursor {
  const std::uint8_t* bytes;
  std::size_t size;
  std::size_t offset = 0;
};

cairo_status_t readChunk(void* closure, unsigned char* data, unsigned int length) {
  auto* cursor = static_cast<ReadCursor*>(closure);
  // The offset never passes the size, so the subtraction cannot wrap, whereas adding offset and
  // length could. With 10 bytes and offset 8, a request for 4 exceeds the 2 left and fails as a
  // truncated PNG.
  if (length > cursor->size - cursor->offset) {
    return CAIRO_STATUS_READ_ERROR;
  }
  std::memcpy(data, cursor->bytes + cursor->offset, length);
  cursor->offset += length;
  return CAIRO_STATUS_SUCCESS;
}

cairo_status_t writeChunk(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

}  // namespace

std::vector<std::uint8_t> PNGCodec::encode(const Image& image) {
  const detail::SurfacePtr surface = detail::surfaceFromImage(image);
  std::vector<std::uint8_t> out;
  // A failure part way through drops the bytes already collected.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_write_to_png_stream(surface.get(), writeChunk, &out) != CAIRO_STATUS_SUCCESS) {
    return {};
  }
  return out;
}

Ref<Image> PNGCodec::decode(const std::uint8_t* bytes, std::size_t size) {
  if (!bytes || size == 0) {
    return nullptr;
  }
  ReadCursor cursor{bytes, size};
  detail::SurfacePtr surface(cairo_image_surface_create_from_png_stream(readChunk, &cursor));
  // Cairo reports failure through an error surface, not a null pointer, so the status decides.
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {
    return nullptr;
  }
  const cairo_format_t format = cairo_image_surface_get_format(surface.get());
  if (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) {
    return detail::imageFromSurface(surface.get());
  }
  // Grey PNGs come back in other formats: paint them onto ARGB32.
  const int width = cairo_image_surface_get_width(surface.get());
  const int height = cairo_image_surface_get_height(surface.get());
  detail::SurfacePtr argb(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  detail::CairoPtr cr(cairo_create(argb.get()));
  cairo_set_source_surface(cr.get(), surface.get(), 0, 0);
  // SOURCE replaces the destination pixels, alpha included, instead of blending with them.
  cairo_set_operator(cr.get(), CAIRO_OPERATOR_SOURCE);
  cairo_paint(cr.get());
  return detail::imageFromSurface(argb.get());
}

}  // namespace pal
