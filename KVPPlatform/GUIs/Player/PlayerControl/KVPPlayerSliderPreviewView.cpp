/*
 * Builds a small card out of layers that are made on first use. Each setter reaches its layer
 * through the accessor, so picture and text may be set in any order, and a part that is never
 * asked for has no layer.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderPreviewView.h"

#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerSliderTimeTipsView.h"

KVPPlayerSliderPreviewView::KVPPlayerSliderPreviewView(pal::Rect frame) : pal::View(frame) {
  setLayer(pal::Layer::make());
  setWantsLayer(true);
  layer()->setCornerRadius(kCornerRadius);
  // Rounds off the sublayers too, and cuts the title layer's lowest 3 points: it runs from y -3 to
  // 17, where the picture starts.
  layer()->setMasksToBounds(true);
  layer()->setBackgroundColor(pal::Color::blackColor());
}

const pal::Ref<pal::Layer>& KVPPlayerSliderPreviewView::imageLayer() {
  if (!imageLayer_) {
    imageLayer_ = pal::Layer::make();
    imageLayer_->setFrame(kImageLayerFrame);
    imageLayer_->setContentsGravity(pal::ContentsGravity::ResizeAspectFill);
    imageLayer_->setBackgroundColor(pal::Color::blackColor());
    layer()->addSublayer(imageLayer_);
  }
  return imageLayer_;
}

const pal::Ref<pal::TextLayer>& KVPPlayerSliderPreviewView::titleLayer() {
  if (!titleLayer_) {
    titleLayer_ = KVPPlayerSliderTimeTipsView::makeTitleLayer(kTitleLayerFrame);
    layer()->addSublayer(titleLayer_);
  }
  return titleLayer_;
}

void KVPPlayerSliderPreviewView::setImage(const pal::Ref<pal::Image>& image) {
  imageLayer()->setContents(image);
  setNeedsDisplay(true);
}

void KVPPlayerSliderPreviewView::setTitle(const std::string& title) {
  titleLayer()->setString(title);
  setNeedsDisplay(true);
}
