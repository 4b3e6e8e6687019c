#include "KVPView/Navigation/MZRNavigationItem.h"

MZRNavigationItem::MZRNavigationItem(std::optional<std::string> title) : title_(std::move(title)) {
  titleAttributes_.font = pal::Font::systemFont(14);
  titleAttributes_.foregroundColor = pal::Color::deviceWhite(234.0 / 255.0, 1.0);
}

const pal::Ref<pal::TextLayer>& MZRNavigationItem::titleLayer() {
  if (!titleLayer_) {
    titleLayer_ = pal::TextLayer::make();
    titleLayer_->setAttributedString(
        pal::AttributedString(title_.value_or(""), titleAttributes_.appliedTo({})));
    titleLayer_->setForegroundColor(pal::Color::whiteColor());
    // Headless views have one pixel per point; a hosted window draws its layers at its own scale.
    titleLayer_->setContentsScale(1);
    const pal::Size size = titleLayer_->preferredFrameSize();
    titleLayer_->setFrame(pal::Rect(0, 0, size.width, size.height));
  }
  return titleLayer_;
}
