#pragma once
// MZRGradientView: a view filled with a linear gradient at a chosen angle (0 runs left to right, 90 from
// the top down), drawn by a gradient layer below the view layer's other sublayers. With fewer than two
// colours no gradient shows.

#include <optional>
#include <vector>

#include "KVPView/View/MZRColoredView.h"
#include "pal/ui/GradientLayer.h"

class MZRGradientView : public MZRColoredView {
 public:
  explicit MZRGradientView(pal::Rect frame = {});

  // These store the value and mark the view as needing display.
  const std::vector<pal::Color>& colors() const { return colors_; }
  void setColors(std::vector<pal::Color> colors);
  // Absent: evenly spaced.
  const std::optional<std::vector<double>>& locations() const { return locations_; }
  void setLocations(std::optional<std::vector<double>> locations);
  // Degrees; computes the start and end points for the current bounds. For a view without width or
  // height the points stay as they are until the view gets a size.
  double angle() const { return angle_; }
  void setAngle(double degrees);

  // Made on first read, resizing with the view's layer.
  const pal::Ref<pal::GradientLayer>& gradientLayer();
  void setGradientLayer(pal::Ref<pal::GradientLayer> layer) { gradientLayer_ = std::move(layer); }
  // Points in the layer's unit square; these only store.
  pal::Point startPoint() const { return startPoint_; }
  void setStartPoint(pal::Point p) { startPoint_ = p; }
  pal::Point endPoint() const { return endPoint_; }
  void setEndPoint(pal::Point p) { endPoint_ = p; }

  void updateLayer() override;
  void setFrameSize(pal::Size size) override;

  std::string className() const override { return "MZRGradientView"; }

 protected:
  void gradientViewInstanceInitialize();

 private:
  void computePoints();

  std::vector<pal::Color> colors_;
  std::optional<std::vector<double>> locations_;
  double angle_ = 0;
  pal::Ref<pal::GradientLayer> gradientLayer_;
  pal::Point startPoint_{0, 0.5};
  pal::Point endPoint_{1, 0.5};
  bool angleAwaitsSize_ = false;  // setAngle ran while the bounds had no area
};
