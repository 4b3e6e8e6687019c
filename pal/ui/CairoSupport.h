#pragma once
// RAII handles for Cairo objects and the conversions between pal::Image (R, G, B, A bytes, premultiplied)
// and Cairo's native-endian premultiplied ARGB32 surfaces.

#include <cairo.h>

#include <memory>

#include "pal/ui/Image.h"

namespace pal::detail {

struct CairoDestroy {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};
struct SurfaceDestroy {
  void operator()(cairo_surface_t* s) const { cairo_surface_destroy(s); }
};
struct PatternDestroy {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using CairoPtr = std::unique_ptr<cairo_t, CairoDestroy>;
using SurfacePtr = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using PatternPtr = std::unique_ptr<cairo_pattern_t, PatternDestroy>;

// A new image surface holding the image's pixels.
SurfacePtr surfaceFromImage(const Image& image);
// A new image surface holding the pixels of part of the image: `width` x `height` pixels from column `x` of
// row `y` (rows top first), which the caller keeps inside the image.
SurfacePtr surfaceFromImage(const Image& image, int x, int y, int width, int height);
// The pixels of an ARGB32 image surface as an Image; nullptr for another format or an empty surface.
Ref<Image> imageFromSurface(cairo_surface_t* surface);

}  // namespace pal::detail
