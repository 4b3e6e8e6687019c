#pragma once
// MZRColoredView: a layer-backed view with a background colour, rounded corners and a border, applied to
// its layer at each layer update. A background-colour change through the animator proxy fades.

#include <optional>
#include <string_view>

#include "pal/ui/AnimatablePropertyContainer.h"
#include "pal/ui/Color.h"
#include "pal/ui/View.h"

class MZRColoredView : public pal::View, public pal::AnimatablePropertyContainer {
 public:
  explicit MZRColoredView(pal::Rect frame = {});

  // Each setter stores the value and marks the view as needing display.
  const std::optional<pal::Color>& backgroundColor() const { return backgroundColor_; }
  void setBackgroundColor(std::optional<pal::Color> color);
  double cornerRadius() const { return cornerRadius_; }
  void setCornerRadius(double radius);
  const std::optional<pal::Color>& borderColor() const { return borderColor_; }
  void setBorderColor(std::optional<pal::Color> color);
  double borderWidth() const { return borderWidth_; }
  void setBorderWidth(double width);

  // Changes the background colour through the animator proxy (fades inside an animation context).
  void animateBackgroundColor(const pal::Color& color);

  bool wantsUpdateLayer() const override { return true; }
  void updateLayer() override;

  // A plain property animation for "backgroundColor"; nullptr (no animation) for other keys.
  static pal::Ref<pal::PropertyAnimation> defaultAnimationForKeyOfClass(std::string_view key);
  pal::Ref<pal::PropertyAnimation> defaultAnimationForKey(std::string_view key) const override {
    return defaultAnimationForKeyOfClass(key);
  }

  std::string className() const override { return "MZRColoredView"; }

 protected:
  void coloredViewInstanceInitialize();

 private:
  std::optional<pal::Color> backgroundColor_;
  double cornerRadius_ = 0;
  std::optional<pal::Color> borderColor_;
  double borderWidth_ = 0;
};
