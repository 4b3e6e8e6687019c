#pragma once
// pal::GradientLayer: a layer that fills its bounds with an axial gradient between a start and an end
// point given in units of the bounds (0 to 1 along each axis of the layer's coordinates).

#include <optional>
#include <vector>

#include "pal/ui/Layer.h"

namespace pal {

class GradientLayer : public Layer {
 public:
  static Ref<GradientLayer> make();

  const std::vector<Color>& colors() const { return colors_; }
  void setColors(std::vector<Color> colors) { colors_ = std::move(colors); }
  // Absent: the colours spread evenly.
  const std::optional<std::vector<double>>& locations() const { return locations_; }
  void setLocations(std::optional<std::vector<double>> locations) { locations_ = std::move(locations); }
  // (0.5, 0) and (0.5, 1) by default: from the bounds' minimum y to its maximum y.
  Point startPoint() const { return startPoint_; }
  void setStartPoint(Point p) { startPoint_ = p; }
  Point endPoint() const { return endPoint_; }
  void setEndPoint(Point p) { endPoint_ = p; }

  std::string className() const override { return "pal::GradientLayer"; }

 protected:
  void drawInContext(GraphicsContext& context) override;

 private:
  std::vector<Color> colors_;
  std::optional<std::vector<double>> locations_;
  Point startPoint_{0.5, 0};
  Point endPoint_{0.5, 1};
};

}  // namespace pal
