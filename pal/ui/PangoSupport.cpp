/*
 * Builds Pango font descriptions and sets up contexts so that text measures in fractional
 * user-space units, without hinting or rounding. The measuring context goes through the same
 * configureContext that other contexts can use.
 */
#include "pal/ui/PangoSupport.h"

#include <cmath>

namespace pal::detail {

namespace {

struct FontOptionsFree {
  void operator()(cairo_font_options_t* o) const { cairo_font_options_destroy(o); }
};

}  // namespace

FontDescriptionPtr makeFontDescription(const Font& font) {
  FontDescriptionPtr description(pango_font_description_new());
  pango_font_description_set_family(description.get(), font.family.c_str());
  // A size that is NaN, infinite, zero or negative becomes 13.
  const double size = std::isfinite(font.pointSize) && font.pointSize > 0 ? font.pointSize : 13;
  // Pango counts in 1/1024 units, so size 12 is passed as 12288.
  pango_font_description_set_absolute_size(description.get(), size * PANGO_SCALE);
  pango_font_description_set_weight(description.get(), static_cast<PangoWeight>(font.weight));
  return description;
}

void configureContext(PangoContext* context) {
  std::unique_ptr<cairo_font_options_t, FontOptionsFree> options(cairo_font_options_create());
  cairo_font_options_set_hint_metrics(options.get(), CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options.get(), CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options.get());
  pango_cairo_context_set_resolution(context, 72);
  pango_context_set_round_glyph_positions(context, FALSE);
}

PangoContext* measuringContext() {
  // Made once per thread on first use; the thread keeps ownership, so callers must not unref the
  // returned pointer.
  thread_local GObjectPtr<PangoContext> context = [] {
    GObjectPtr<PangoContext> made(pango_font_map_create_context(pango_cairo_font_map_get_default()));
    configureContext(made.get());
    return made;
  }();
  return context.get();
}

}  // namespace pal::detail
