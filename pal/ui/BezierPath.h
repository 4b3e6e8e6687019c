#pragma once
// pal::BezierPath: a path of lines and cubic curves with its stroke settings (width, cap, join, dash),
// filled, stroked or used as a clip in a GraphicsContext with the context's colours.

#include <vector>

#include "pal/ui/Geometry.h"

namespace pal {

class GraphicsContext;

enum class LineCapStyle { Butt = 0, Round = 1, Square = 2 };
enum class LineJoinStyle { Miter = 0, Round = 1, Bevel = 2 };
enum class WindingRule { NonZero = 0, EvenOdd = 1 };

class BezierPath {
 public:
  enum class ElementType { MoveTo, LineTo, CurveTo, ClosePath };
  struct Element {
    ElementType type;
    Point points[3];  // MoveTo and LineTo use [0]; CurveTo: control 1, control 2, end point
  };

  BezierPath() = default;
  static BezierPath withRect(Rect rect);
  static BezierPath withOvalInRect(Rect rect);
  // Radii are limited to half the rectangle's width and height; zero radii give a plain rectangle.
  static BezierPath withRoundedRect(Rect rect, double xRadius, double yRadius);

  void moveTo(Point p);
  // Without a current point these start a subpath at p instead.
  void lineTo(Point p);
  void curveTo(Point end, Point control1, Point control2);
  void closePath();
  void appendRect(Rect rect);
  void appendOvalInRect(Rect rect);
  void appendRoundedRect(Rect rect, double xRadius, double yRadius);
  void removeAllPoints() { elements_.clear(); }

  const std::vector<Element>& elements() const { return elements_; }
  bool isEmpty() const { return elements_.empty(); }
  // The smallest rectangle holding every point, control points included (zero rect when empty).
  Rect controlPointBounds() const;

  double lineWidth() const { return lineWidth_; }
  void setLineWidth(double width) { lineWidth_ = width < 0 ? 0 : width; }
  LineCapStyle lineCapStyle() const { return lineCap_; }
  void setLineCapStyle(LineCapStyle style) { lineCap_ = style; }
  LineJoinStyle lineJoinStyle() const { return lineJoin_; }
  void setLineJoinStyle(LineJoinStyle style) { lineJoin_ = style; }
  WindingRule windingRule() const { return windingRule_; }
  void setWindingRule(WindingRule rule) { windingRule_ = rule; }
  // An empty pattern draws solid lines; a pattern of only zeros is taken as empty.
  void setLineDash(std::vector<double> pattern, double phase);
  const std::vector<double>& lineDash() const { return dash_; }
  double lineDashPhase() const { return dashPhase_; }

  // With the context's fill colour and compositing operation.
  void fill(GraphicsContext& context) const;
  // With the context's stroke colour; the line is centred on the path.
  void stroke(GraphicsContext& context) const;
  // Narrows the context's clip to the inside of the path.
  void addClip(GraphicsContext& context) const;
  // Puts the path into the context's Cairo path (for gradients and layers).
  void applyTo(GraphicsContext& context) const;

 private:
  bool hasCurrentPoint() const;

  std::vector<Element> elements_;
  double lineWidth_ = 1;
  LineCapStyle lineCap_ = LineCapStyle::Butt;
  LineJoinStyle lineJoin_ = LineJoinStyle::Miter;
  WindingRule windingRule_ = WindingRule::NonZero;
  std::vector<double> dash_;
  double dashPhase_ = 0;
};

}  // namespace pal
