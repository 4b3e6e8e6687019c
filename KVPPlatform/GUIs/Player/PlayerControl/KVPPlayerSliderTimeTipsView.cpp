#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderTimeTipsView.h"

#include "pal/ui/AttributedString.h"
#include "pal/ui/Font.h"

namespace {

// The preview has no screen to ask; headless drawing and the host's windows are at one pixel per point
// until the window says otherwise, and the window's own scale applies when it renders.
constexpr double kMainScreenBackingScaleFactor = 1;

}  // namespace

pal::Ref<pal::TextLayer> KVPPlayerSliderTimeTipsView::makeTitleLayer(pal::Rect frame) {
  auto layer = pal::TextLayer::make();
  layer->setFrame(frame);
  layer->setContentsScale(kMainScreenBackingScaleFactor);
  layer->setBackgroundColor(pal::Color::blackColor());
  layer->setForegroundColor(pal::Color::whiteColor());
  layer->setFont(pal::Font::systemFont(kTitleFontSize));
  layer->setFontSize(kTitleFontSize);
  layer->setAlignmentMode(pal::TextLayerAlignment::Center);
  return layer;
}

KVPPlayerSliderTimeTipsView::KVPPlayerSliderTimeTipsView(pal::Rect frame) : pal::View(frame) {
  setLayer(pal::Layer::make());
  setWantsLayer(true);
  layer()->setBackgroundColor(pal::Color::blackColor());
  layer()->setCornerRadius(kCornerRadius);
  layer()->setMasksToBounds(true);
}

const pal::Ref<pal::TextLayer>& KVPPlayerSliderTimeTipsView::titleLayer() {
  if (!titleLayer_) {
    titleLayer_ = makeTitleLayer(kTitleLayerFrame);
    layer()->addSublayer(titleLayer_);
  }
  return titleLayer_;
}

void KVPPlayerSliderTimeTipsView::setTitle(const std::string& title) {
  titleLayer()->setString(title);
  pal::TextAttributes attributes;
  attributes.font = pal::Font::systemFont(kTitleFontSize);
  const double textHeight = pal::AttributedString(title, attributes).size().height;
  const pal::Size size = frame().size;
  titleLayer()->setFrame({0, (size.height - textHeight) * 0.5, size.width, textHeight});
  setNeedsDisplay(true);
}
