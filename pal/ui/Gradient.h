#pragma once
// pal::Gradient: a linear blend through colours at locations from 0 to 1, drawn along an angle across a
// rectangle or a path, or between two points.

#include <vector>

#include "pal/ui/BezierPath.h"
#include "pal/ui/Color.h"

namespace pal {

class GraphicsContext;

class Gradient {
 public:
  // Colours spread evenly from 0 to 1 (one colour gives a solid fill).
  explicit Gradient(std::vector<Color> colors);
  // Locations pair with colours; missing or extra ones make the colours spread evenly instead.
  Gradient(std::vector<Color> colors, std::vector<double> locations);

  const std::vector<Color>& colors() const { return colors_; }
  const std::vector<double>& locations() const { return locations_; }
  // The blended colour at a location (clamped to the first and last stops).
  Color interpolatedColorAtLocation(double location) const;

  // Angle in degrees in user space: 0 runs from the minimum x edge to the maximum x edge, 90 from the
  // minimum y edge to the maximum y edge; the first colour lies on the rectangle's corner (or edge) that
  // comes first along the direction and the last on the opposite one.
  void drawInRect(GraphicsContext& context, Rect rect, double angle) const;
  // The same over the path's control-point bounds, filling only the inside of the path.
  void drawInBezierPath(GraphicsContext& context, const BezierPath& path, double angle) const;
  // Fills the clip, with the first colour before start and the last after end.
  void drawFromPoint(GraphicsContext& context, Point start, Point end) const;

 private:
  void paint(GraphicsContext& context, Point start, Point end) const;

  std::vector<Color> colors_;
  std::vector<double> locations_;
};

}  // namespace pal
