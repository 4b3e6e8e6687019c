/*
 * Holds colours with their locations and paints them as a linear gradient through cairo. The
 * constructor leaves one location per colour, each within 0 to 1, and the other methods index both
 * lists together on that basis. The draw methods set up a path or clip, work out the gradient's
 * axis and leave the filling to paint(). They save the drawing state around it, so source,
 * operator and clip are back as before afterwards.
 */
#include "pal/ui/Gradient.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "pal/ui/CairoSupport.h"
#include "pal/ui/GraphicsContext.h"

namespace pal {

namespace {

std::vector<double> evenLocations(std::size_t count) {
  std::vector<double> locations(count);
  for (std::size_t i = 0; i < count; ++i) {
    // Three colours get 0, 0.5 and 1; a single one gets 0, which avoids dividing by zero.
    locations[i] = count > 1 ? double(i) / double(count - 1) : 0;
  }
  return locations;
}

}  // namespace

Gradient::Gradient(std::vector<Color> colors) : Gradient(std::move(colors), {}) {}

Gradient::Gradient(std::vector<Color> colors, std::vector<double> locations)
    : colors_(std::move(colors)), locations_(std::move(locations)) {
  // A list of the wrong length is replaced as a whole, not padded or cut.
  if (locations_.size() != colors_.size()) {
    locations_ = evenLocations(colors_.size());
  }
  for (double& l : locations_) {
    // NaN is replaced first because clamp would let it through.
    l = std::clamp(std::isnan(l) ? 0.0 : l, 0.0, 1.0);
  }
}

// Finds the first stop at or beyond the location and mixes it with the one before, so the
// locations should ascend. With stops 0, 0.5 and 1, location 0.75 lies between the last two with t
// = 0.5. Past the last stop, or for NaN, the last colour is returned.
Color Gradient::interpolatedColorAtLocation(double location) const {
  if (colors_.empty()) {
    return Color::clearColor();
  }
  if (location <= locations_.front()) {
    return colors_.front();
  }
  for (std::size_t i = 1; i < colors_.size(); ++i) {
    if (location <= locations_[i]) {
      const double span = locations_[i] - locations_[i - 1];
      const double t = span > 0 ? (location - locations_[i - 1]) / span : 1;
      const Color& a = colors_[i - 1];
      const Color& b = colors_[i];
      Color c = a;
      c.red = a.red + (b.red - a.red) * t;
      c.green = a.green + (b.green - a.green) * t;
      c.blue = a.blue + (b.blue - a.blue) * t;
      c.alpha = a.alpha + (b.alpha - a.alpha) * t;
      return c;
    }
  }
  return colors_.back();
}

// Fills the current path, which the caller must have set, and changes the source and operator,
// which the caller must restore.
void Gradient::paint(GraphicsContext& context, Point start, Point end) const {
  cairo_t* cr = context.cairo();
  if (colors_.empty()) {
    return;
  }
  detail::PatternPtr pattern(cairo_pattern_create_linear(start.x, start.y, end.x, end.y));
  for (std::size_t i = 0; i < colors_.size(); ++i) {
    const Color& c = colors_[i];
    cairo_pattern_add_color_stop_rgba(pattern.get(), locations_[i], c.red, c.green, c.blue, c.alpha);
  }
  // Beyond the start and end points the end colours carry on, so the whole path is covered.
  cairo_pattern_set_extend(pattern.get(), CAIRO_EXTEND_PAD);
  cairo_set_source(cr, pattern.get());
  cairo_set_operator(cr, GraphicsContext::cairoOperator(context.compositingOperation()));
  cairo_fill(cr);
}

void Gradient::drawInRect(GraphicsContext& context, Rect rect, double angle) const {
  rect = rect.standardized();
  if (rect.isEmpty()) {
    return;
  }
  cairo_save(context.cairo());
  // Drops any path left over from earlier drawing, which the fill would otherwise include.
  cairo_new_path(context.cairo());
  cairo_rectangle(context.cairo(), rect.minX(), rect.minY(), rect.width(), rect.height());
  const double radians = angle * std::numbers::pi / 180;
  const double dx = std::cos(radians);
  const double dy = std::sin(radians);
  // Half the rectangle's extent along the gradient's direction, so the end colours land just at
  // its outermost edges or corners. A 100 by 50 rectangle gives 50 at 0 degrees and 25 at 90.
  const double half = (std::abs(rect.width() * dx) + std::abs(rect.height() * dy)) / 2;
  const Point centre{rect.midX(), rect.midY()};
  paint(context, {centre.x - dx * half, centre.y - dy * half}, {centre.x + dx * half, centre.y + dy * half});
  cairo_restore(context.cairo());
}

void Gradient::drawInBezierPath(GraphicsContext& context, const BezierPath& path, double angle) const {
  const Rect bounds = path.controlPointBounds();
  if (bounds.isEmpty()) {
    return;
  }
  context.saveGraphicsState();
  // The gradient fills the bounding rectangle, and this clip trims it to the path's shape.
  path.addClip(context);
  drawInRect(context, bounds, angle);
  context.restoreGraphicsState();
}

void Gradient::drawFromPoint(GraphicsContext& context, Point start, Point end) const {
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  double x1, y1, x2, y2;
  // The area to fill is whatever the current clip allows, as the two points set only the axis.
  cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
  cairo_new_path(cr);
  cairo_rectangle(cr, x1, y1, x2 - x1, y2 - y1);
  paint(context, start, end);
  cairo_restore(cr);
}

}  // namespace pal
