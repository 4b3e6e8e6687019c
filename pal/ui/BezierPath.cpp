/*
 * Records a path as a list of elements and replays it into Cairo when it is drawn. The append
 * methods build their shapes from the basic move, line, curve and close steps, and ovals are
 * rounded rectangles with the largest radii that fit. Filling, stroking and clipping all go
 * through applyTo, which replaces whatever path the Cairo context held. The path object itself is
 * not changed by drawing, so it can be used again.
 */
#include "pal/ui/BezierPath.h"

#include <cairo.h>
#include <algorithm>

#include "pal/ui/GraphicsContext.h"

namespace pal {

namespace {

// Control-point distance, as a fraction of the radius, of a cubic curve close to a quarter circle.
constexpr double kQuarterArc = 0.5522847498;

}  // namespace

BezierPath BezierPath::withRect(Rect rect) {
  BezierPath path;
  path.appendRect(rect);
  return path;
}

BezierPath BezierPath::withOvalInRect(Rect rect) {
  BezierPath path;
  path.appendOvalInRect(rect);
  return path;
}

BezierPath BezierPath::withRoundedRect(Rect rect, double xRadius, double yRadius) {
  BezierPath path;
  path.appendRoundedRect(rect, xRadius, yRadius);
  return path;
}

// Since lineTo, curveTo and closePath check this first, the first element is always a MoveTo. A
// trailing ClosePath counts as well: after closing, Cairo's current point is the start of the
// closed subpath, so a following line continues from there.
bool BezierPath::hasCurrentPoint() const {
  return !elements_.empty();
}

void BezierPath::moveTo(Point p) {
  elements_.push_back({ElementType::MoveTo, {p, {}, {}}});
}

void BezierPath::lineTo(Point p) {
  if (!hasCurrentPoint()) {
    moveTo(p);
    return;
  }
  elements_.push_back({ElementType::LineTo, {p, {}, {}}});
}

void BezierPath::curveTo(Point end, Point control1, Point control2) {
  if (!hasCurrentPoint()) {
    moveTo(end);
    return;
  }
  elements_.push_back({ElementType::CurveTo, {control1, control2, end}});
}

void BezierPath::closePath() {
  if (hasCurrentPoint()) {
    elements_.push_back({ElementType::ClosePath, {}});
  }
}

void BezierPath::appendRect(Rect rect) {
  rect = rect.standardized();
  moveTo({rect.minX(), rect.minY()});
  lineTo({rect.maxX(), rect.minY()});
  lineTo({rect.maxX(), rect.maxY()});
  lineTo({rect.minX(), rect.maxY()});
  closePath();
}

void BezierPath::appendOvalInRect(Rect rect) {
  rect = rect.standardized();
  appendRoundedRect(rect, rect.width() / 2, rect.height() / 2);
}

void BezierPath::appendRoundedRect(Rect rect, double xRadius, double yRadius) {
  rect = rect.standardized();
  // Limiting each radius to half the side keeps opposite corners from overlapping. A 10 x 4 oval
  // arrives here with radii 5 and 2, and the straight edges between its corners then have zero
  // length.
  const double rx = std::clamp(xRadius, 0.0, rect.width() / 2);
  const double ry = std::clamp(yRadius, 0.0, rect.height() / 2);
  if (rx <= 0 || ry <= 0) {
    appendRect(rect);
    return;
  }
  // Each control point lies this far from its arc's end point, along the tangent. With rx = 10, kx
  // is about 5.52, so the top edge's right-hand curve starts at x1 - 10 and has its first control
  // point at about x1 - 4.48.
  const double kx = rx * kQuarterArc;
  const double ky = ry * kQuarterArc;
  const double x0 = rect.minX(), x1 = rect.maxX(), y0 = rect.minY(), y1 = rect.maxY();
  moveTo({x0 + rx, y0});
  lineTo({x1 - rx, y0});
  curveTo({x1, y0 + ry}, {x1 - rx + kx, y0}, {x1, y0 + ry - ky});
  lineTo({x1, y1 - ry});
  curveTo({x1 - rx, y1}, {x1, y1 - ry + ky}, {x1 - rx + kx, y1});
  lineTo({x0 + rx, y1});
  curveTo({x0, y1 - ry}, {x0 + rx - kx, y1}, {x0, y1 - ry + ky});
  lineTo({x0, y0 + ry});
  curveTo({x0 + rx, y0}, {x0, y0 + ry - ky}, {x0 + rx - kx, y0});
  closePath();
}

Rect BezierPath::controlPointBounds() const {
  bool any = false;
  double minX = 0, minY = 0, maxX = 0, maxY = 0;
  for (const Element& e : elements_) {
    const int count = e.type == ElementType::CurveTo ? 3 : e.type == ElementType::ClosePath ? 0 : 1;
    for (int i = 0; i < count; ++i) {
      const Point p = e.points[i];
      // The first point seeds all four limits; starting from the zeros above would wrongly pull
      // the origin into the bounds.
      if (!any) {
        minX = maxX = p.x;
        minY = maxY = p.y;
        any = true;
      }
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  return any ? Rect(minX, minY, maxX - minX, maxY - minY) : Rect();
}

void BezierPath::setLineDash(std::vector<double> pattern, double phase) {
  // Cairo puts the context into an error state for a negative dash or for dashes that are all
  // zero. Patterns with no positive entry therefore become solid, and single negative entries
  // become 0: {4, -1} is kept as {4, 0}.
  const bool allZero = std::all_of(pattern.begin(), pattern.end(), [](double v) { return v <= 0; });
  dash_ = allZero ? std::vector<double>{} : std::move(pattern);
  for (double& v : dash_) {
    v = std::max(v, 0.0);
  }
  dashPhase_ = phase;
}

void BezierPath::applyTo(GraphicsContext& context) const {
  cairo_t* cr = context.cairo();
  // cairo_save does not cover the current path, so leftovers from earlier drawing have to be
  // dropped here or they would be drawn too.
  cairo_new_path(cr);
  for (const Element& e : elements_) {
    switch (e.type) {
      case ElementType::MoveTo:
        cairo_move_to(cr, e.points[0].x, e.points[0].y);
        break;
      case ElementType::LineTo:
        cairo_line_to(cr, e.points[0].x, e.points[0].y);
        break;
      case ElementType::CurveTo:
        cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                       e.points[2].y);
        break;
      case ElementType::ClosePath:
        cairo_close_path(cr);
        break;
    }
  }
  cairo_set_fill_rule(
      cr, windingRule_ == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
}

void BezierPath::fill(GraphicsContext& context) const {
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  applyTo(context);
  cairo_set_operator(cr, GraphicsContext::cairoOperator(context.compositingOperation()));
  context.setSourceColor(context.fillColor());
  cairo_fill(cr);
  cairo_restore(cr);
}

void BezierPath::stroke(GraphicsContext& context) const {
  if (lineWidth_ <= 0) {
    return;
  }
  cairo_t* cr = context.cairo();
  cairo_save(cr);
  applyTo(context);
  cairo_set_line_width(cr, lineWidth_);
  // Both tables are indexed by the enum's numeric value, so their order must match LineCapStyle
  // and LineJoinStyle.
  static constexpr cairo_line_cap_t caps[] = {CAIRO_LINE_CAP_BUTT, CAIRO_LINE_CAP_ROUND,
                                              CAIRO_LINE_CAP_SQUARE};
  static constexpr cairo_line_join_t joins[] = {CAIRO_LINE_JOIN_MITER, CAIRO_LINE_JOIN_ROUND,
                                                CAIRO_LINE_JOIN_BEVEL};
  cairo_set_line_cap(cr, caps[static_cast<int>(lineCap_)]);
  cairo_set_line_join(cr, joins[static_cast<int>(lineJoin_)]);
  // A count of 0 turns dashing off, which is how an empty pattern gives a solid line.
  cairo_set_dash(cr, dash_.data(), static_cast<int>(dash_.size()), dashPhase_);
  cairo_set_operator(cr, GraphicsContext::cairoOperator(context.compositingOperation()));
  context.setSourceColor(context.strokeColor());
  cairo_stroke(cr);
  cairo_restore(cr);
}

// There is no save and restore here, because restoring would undo the clip. The clip and the fill
// rule stay in force until the caller restores an earlier state; cairo_clip also consumes the
// path.
void BezierPath::addClip(GraphicsContext& context) const {
  applyTo(context);
  cairo_clip(context.cairo());
}

}  // namespace pal
