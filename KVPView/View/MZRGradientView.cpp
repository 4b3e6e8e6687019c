/*
 * Turns an angle into two points on the edges of the layer's unit square and hands them, with the
 * colours and locations, to a gradient layer. The colour, location and angle setters record their
 * values and mark the view; updateLayer later copies everything to the layer. An angle set before
 * the view has an area is kept, and setFrameSize computes its points once a size arrives.
 */
#include "KVPView/View/MZRGradientView.h"

#include <cmath>
#include <numbers>

MZRGradientView::MZRGradientView(pal::Rect frame) : MZRColoredView(frame) {
  gradientViewInstanceInitialize();
}

void MZRGradientView::gradientViewInstanceInitialize() {
  startPoint_ = {0, 0.5};
  endPoint_ = {1, 0.5};
}

void MZRGradientView::setColors(std::vector<pal::Color> colors) {
  colors_ = std::move(colors);
  setNeedsDisplay(true);
}

void MZRGradientView::setLocations(std::optional<std::vector<double>> locations) {
  locations_ = std::move(locations);
  setNeedsDisplay(true);
}

void MZRGradientView::setAngle(double degrees) {
  angle_ = degrees;
  computePoints();
  setNeedsDisplay(true);
}

void MZRGradientView::setFrameSize(pal::Size size) {
  MZRColoredView::setFrameSize(size);
  // Only a waiting angle is computed here; otherwise a resize leaves the points as they are.
  if (angleAwaitsSize_) {
    computePoints();
    setNeedsDisplay(true);
  }
}

void MZRGradientView::computePoints() {
  const double W = bounds().size.width;
  const double H = bounds().size.height;
  // The formulas divide by both sides: without an area the points wait for a size.
  angleAwaitsSize_ = !(W > 0 && H > 0) || !std::isfinite(angle_);
  if (angleAwaitsSize_) {
    return;
  }
  constexpr double pi = std::numbers::pi;
  double a = angle_;
  while (a > 360) {
    a -= 360;
  }
  const double r = a * pi / 180;
  // t is the angle of the half-diagonal and decides which edge the line starts from. For 200 by
  // 100 it is about 26.6 degrees, so 45 takes the second branch: d is 50, the start (0.25, 1) and
  // the end (0.75, 0).
  const double t = std::atan((H / 2) / (W / 2));
  const double k = r < pi ? std::tan(r) : -std::tan(2 * pi - r);
  if (r <= t || r >= 2 * pi - t) {
    const double d = k * W / 2;
    startPoint_ = {0, (H / 2 + d) / H};
    endPoint_ = {1, (H / 2 - d) / H};
  } else if (t < r && r < pi - t) {
    const double d = (H / std::tan(r)) / 2;
    startPoint_ = {(W / 2 - d) / W, 1};
    endPoint_ = {(W / 2 + d) / W, 0};
  } else if (pi - t <= r && r < pi + t) {
    const double d = k * W / 2;
    startPoint_ = {1, (H / 2 - d) / H};
    endPoint_ = {0, (H / 2 + d) / H};
  } else {
    const double d = (H / std::tan(2 * pi - r)) / 2;
    startPoint_ = {(W / 2 - d) / W, 0};
    endPoint_ = {(W / 2 + d) / W, 1};
  }
}

const pal::Ref<pal::GradientLayer>& MZRGradientView::gradientLayer() {
  if (!gradientLayer_) {
    gradientLayer_ = pal::GradientLayer::make();
    gradientLayer_->setAutoresizingMask(pal::LayerWidthSizable | pal::LayerHeightSizable);
    gradientLayer_->setFrame(bounds());
  }
  return gradientLayer_;
}

void MZRGradientView::updateLayer() {
  pal::View::updateLayer();
  // Dropping the layer as well lets gradientLayer() make a new one when two colours are back.
  if (colors_.size() < 2) {
    if (gradientLayer_) {
      gradientLayer_->removeFromSuperlayer();
      gradientLayer_.reset();
    }
    return;
  }
  const pal::Ref<pal::GradientLayer>& gradient = gradientLayer();
  if (const pal::Ref<pal::Layer>& layer = this->layer()) {
    layer->insertSublayerBelow(gradient, nullptr);
  }
  gradient->setStartPoint(startPoint_);
  gradient->setEndPoint(endPoint_);
  gradient->setLocations(locations_);
  gradient->setColors(colors_);
}
