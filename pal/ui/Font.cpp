/*
 * Makes system fonts and measures them through Pango. Each metric call builds a font description,
 * asks the measuring context for its metrics and frees them again; nothing is cached here, so code
 * that needs a value repeatedly should keep it.
 */
#include "pal/ui/Font.h"

#include <sstream>

#include "pal/ui/PangoSupport.h"

namespace pal {

namespace {

struct MetricsUnref {
  void operator()(PangoFontMetrics* m) const { pango_font_metrics_unref(m); }
};

// The caller owns the result, and the deleter drops the reference that Pango hands over. The null
// language means the context's own.
std::unique_ptr<PangoFontMetrics, MetricsUnref> metricsOf(const Font& font) {
  const auto description = detail::makeFontDescription(font);
  return std::unique_ptr<PangoFontMetrics, MetricsUnref>(
      pango_context_get_metrics(detail::measuringContext(), description.get(), nullptr));
}

}  // namespace

Font Font::systemFont(double size) {
  return systemFont(size, FontWeight::Regular);
}

Font Font::boldSystemFont(double size) {
  return systemFont(size, FontWeight::Bold);
}

Font Font::systemFont(double size, FontWeight weight) {
  return Font{"Sans", size, weight};
}

double Font::ascender() const {
  return detail::fromPango(pango_font_metrics_get_ascent(metricsOf(*this).get()));
}

double Font::descender() const {
  return detail::fromPango(pango_font_metrics_get_descent(metricsOf(*this).get()));
}

double Font::lineHeight() const {
  const auto metrics = metricsOf(*this);
  const int height = pango_font_metrics_get_height(metrics.get());
  // Pango reports 0 when the font gives no line height; ascent plus descent then stands in.
  return height > 0 ? detail::fromPango(height)
                    : detail::fromPango(pango_font_metrics_get_ascent(metrics.get()) +
                                        pango_font_metrics_get_descent(metrics.get()));
}

std::string Font::toString() const {
  std::ostringstream out;
  out << family << ' ' << pointSize << ' ' << static_cast<int>(weight);
  return out.str();
}

}  // namespace pal
