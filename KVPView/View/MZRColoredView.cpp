/*
 * Holds the colours, radius and border width and copies them to the layer in updateLayer. Setters
 * only store a value and mark the view, so changes made before an update are applied together. A
 * fade takes the same path, as the animator hands its values to setBackgroundColor.
 */
#include "KVPView/View/MZRColoredView.h"

#include "pal/ui/ViewAnimator.h"

MZRColoredView::MZRColoredView(pal::Rect frame) : pal::View(frame) {
  coloredViewInstanceInitialize();
}

void MZRColoredView::coloredViewInstanceInitialize() {
  // Layer-backed; updateLayer runs whenever the view is marked as needing display.
  setWantsLayer(true);
}

void MZRColoredView::setBackgroundColor(std::optional<pal::Color> color) {
  backgroundColor_ = color;
  setNeedsDisplay(true);
}

void MZRColoredView::setCornerRadius(double radius) {
  cornerRadius_ = radius;
  setNeedsDisplay(true);
}

void MZRColoredView::setBorderColor(std::optional<pal::Color> color) {
  borderColor_ = color;
  setNeedsDisplay(true);
}

void MZRColoredView::setBorderWidth(double width) {
  borderWidth_ = width;
  setNeedsDisplay(true);
}

void MZRColoredView::animateBackgroundColor(const pal::Color& color) {
  pal::Weak<MZRColoredView> weak = sharedFrom<MZRColoredView>();
  // Without a background the fade starts from the clear colour, since it needs a concrete start
  // value. The callback holds the view weakly, so steps after its end do nothing.
  pal::ViewAnimator(sharedFrom<MZRColoredView>())
      .setValue("backgroundColor", backgroundColor_.value_or(pal::Color::clearColor()), color,
                [weak](const pal::AnimationValue& value) {
                  if (pal::Ref<MZRColoredView> view = weak.lock()) {
                    view->setBackgroundColor(std::get<pal::Color>(value));
                  }
                });
}

void MZRColoredView::updateLayer() {
  pal::View::updateLayer();
  const pal::Ref<pal::Layer>& layer = this->layer();
  if (!layer) {
    return;
  }
  layer->setBackgroundColor(backgroundColor_);
  layer->setCornerRadius(cornerRadius_);
  // Clipping is on only for rounded corners: a radius of 6 clips the contents to the rounded
  // shape, 0 turns it off again.
  layer->setMasksToBounds(cornerRadius_ > 0);
  layer->setBorderWidth(borderWidth_);
  // No border colour draws no border, whatever the width.
  layer->setBorderColor(borderColor_.value_or(pal::Color::clearColor()));
}

pal::Ref<pal::PropertyAnimation> MZRColoredView::defaultAnimationForKeyOfClass(std::string_view key) {
  return key == "backgroundColor" ? pal::PropertyAnimation::make("backgroundColor") : nullptr;
}
