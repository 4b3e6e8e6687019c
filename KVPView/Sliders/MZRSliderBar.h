#pragma once
// MZRSliderBar: the bar geometry and drawing that the kit's two slider cells share: a bar of a chosen
// thickness centred where the platform puts its bar, a rounded track, and the filled part that grows
// from the left (or the bottom of a vertical slider).

#include <algorithm>
#include <optional>

#include "pal/ui/BezierPath.h"
#include "pal/ui/Geometry.h"

namespace pal {
class GraphicsContext;
struct Color;
}  // namespace pal

class MZRSliderBar {
 public:
  // The platform's bar with its cross-axis thickness set to barWidth (0 keeps it), still centred, rounded
  // outward to whole points.
  static pal::Rect barRect(pal::Rect platformBar, long barWidth, bool vertical);
  // Half the shorter side of the bar: the radius of the track and of the filled part.
  static double radius(pal::Rect bar) { return 0.5 * std::min(bar.width(), bar.height()); }
  // Fills the whole bar, rounded, with the track colour.
  static void drawTrack(pal::GraphicsContext& context, pal::Rect bar, const pal::Color& trackColor);
  // The rounded path of the filled part for (value - min) / (max - min), or nothing when it has no area
  // (at the minimum, or for an empty range).
  static std::optional<pal::BezierPath> filledPath(pal::Rect bar, double fraction, bool vertical);
};
