#pragma once
// MZRProgressIndicator: a rounded progress bar: a grounding bar with an optional outline and the done
// part as a gradient inset by a point, or in orange when no gradient colours are given.

#include <optional>
#include <vector>

#include "pal/ui/Color.h"
#include "pal/ui/ProgressIndicator.h"

class MZRProgressIndicator : public pal::ProgressIndicator {
 public:
  using pal::ProgressIndicator::ProgressIndicator;

  // The platform's drawing, then the grounding bar, the outline and the done part.
  void drawRect(pal::Rect dirtyRect) override;

  // Each setter stores the value and redraws.
  const std::vector<pal::Color>& gradientColor() const { return gradientColor_; }
  void setGradientColor(std::vector<pal::Color> colors);
  // Red 45, green 46, blue 50 when not set.
  const std::optional<pal::Color>& groundingColor() const { return groundingColor_; }
  void setGroundingColor(std::optional<pal::Color> color);
  // No outline when not set.
  const std::optional<pal::Color>& outlineColor() const { return outlineColor_; }
  void setOutlineColor(std::optional<pal::Color> color);

  std::string className() const override { return "MZRProgressIndicator"; }

 private:
  std::vector<pal::Color> gradientColor_;
  std::optional<pal::Color> groundingColor_;
  std::optional<pal::Color> outlineColor_;
};
