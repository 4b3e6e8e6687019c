/*
 * Fills the title bar with one bitmap as large as the bounds, over which cairo repeats the pattern
 * image. Setting an image only stores it and asks for a redraw; the tiling runs in updateLayer,
 * after the base class has done its own update.
 */
#include "KVPPlatform/GUIs/Player/PlayerHeader/KVPPlayerHeaderBackgroundView.h"

#include <cmath>

#include "pal/ui/CairoSupport.h"
#include "pal/ui/Layer.h"

namespace {

// The image repeated over a width x height bitmap, rows counted from the bottom as the view's y is.
pal::Ref<pal::Image> tiled(const pal::Image& tile, int width, int height) {
  if (width <= 0 || height <= 0 || tile.width() <= 0 || tile.height() <= 0) {
    return nullptr;
  }
  pal::detail::SurfacePtr target(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  pal::detail::SurfacePtr source = pal::detail::surfaceFromImage(tile);
  if (!target || !source) {
    return nullptr;
  }
  pal::detail::CairoPtr cr(cairo_create(target.get()));
  pal::detail::PatternPtr pattern(cairo_pattern_create_for_surface(source.get()));
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_REPEAT);
  // Cairo counts rows from the top, so the pattern is shifted to end with a whole tile at the
  // bottom. For height 50 and a tile 20 high the shift is 10: the top row shows tile row 10 and
  // the bottom row, 49, shows row 19, the tile's last.
  cairo_matrix_t matrix;
  // Pattern space starts at the bitmap's bottom-left corner.
  cairo_matrix_init_translate(&matrix, 0, (tile.height() - height % tile.height()) % tile.height());
  cairo_pattern_set_matrix(pattern.get(), &matrix);
  cairo_set_source(cr.get(), pattern.get());
  cairo_paint(cr.get());
  cairo_surface_flush(target.get());
  return pal::detail::imageFromSurface(target.get());
}

}  // namespace

void KVPPlayerHeaderBackgroundView::setPatternImage(pal::Ref<pal::Image> image) {
  patternImage_ = std::move(image);
  setNeedsDisplay(true);
}

void KVPPlayerHeaderBackgroundView::updateLayer() {
  MZRColoredView::updateLayer();
  const pal::Ref<pal::Layer>& layer = this->layer();
  if (!layer) {
    return;
  }
  const pal::Size size = bounds().size;
  // Rounded up so that a fractional size is fully covered; Resize then fits the bitmap to the
  // bounds. Empty bounds give no contents.
  layer->setContents(patternImage_ ? tiled(*patternImage_, static_cast<int>(std::ceil(size.width)),
                                           static_cast<int>(std::ceil(size.height)))
                                   : nullptr);
  layer->setContentsGravity(pal::ContentsGravity::Resize);
}
