/*
 * Maps a gravity name to the layer's own constant and writes it, with the image, to the backing
 * layer on each layer update. The constructor asks for that layer, without which updateLayer has
 * nothing to write to. A changed gravity marks the view as needing display.
 */
#include "KVPView/View/MZRImageView.h"

#include <utility>

MZRImageView::MZRImageView(pal::Rect frame) : pal::View(frame) {
  imageViewInstanceInitialize();
}

void MZRImageView::imageViewInstanceInitialize() {
  setWantsLayer(true);
}

void MZRImageView::setContentsGravity(std::optional<std::string> gravity) {
  // None does not count as equal to none here: clearing an absent gravity still marks the view.
  if (contentsGravity_ && gravity == contentsGravity_) {
    return;
  }
  contentsGravity_ = std::move(gravity);
  setNeedsDisplay(true);
}

std::string MZRImageView::imageLayerContentsGravity() const {
  static const std::pair<const char*, const char*> table[] = {
      {kMZRImageViewGravityCenter, pal::ContentsGravity::Center},
      {kMZRImageViewGravityTop, pal::ContentsGravity::Top},
      {kMZRImageViewGravityBottom, pal::ContentsGravity::Bottom},
      {kMZRImageViewGravityLeft, pal::ContentsGravity::Left},
      {kMZRImageViewGravityRight, pal::ContentsGravity::Right},
      {kMZRImageViewGravityTopLeft, pal::ContentsGravity::TopLeft},
      {kMZRImageViewGravityTopRight, pal::ContentsGravity::TopRight},
      {kMZRImageViewGravityBottomLeft, pal::ContentsGravity::BottomLeft},
      {kMZRImageViewGravityBottomRight, pal::ContentsGravity::BottomRight},
      {kMZRImageViewGravityResize, pal::ContentsGravity::Resize},
      {kMZRImageViewGravityResizeAspect, pal::ContentsGravity::ResizeAspect},
      {kMZRImageViewGravityResizeAspectFill, pal::ContentsGravity::ResizeAspectFill},
  };
  // Names are compared by content, from the top of the table; one that matches no row falls
  // through to the default below.
  if (contentsGravity_) {
    for (const auto& [name, gravity] : table) {
      if (*contentsGravity_ == name) {
        return gravity;
      }
    }
  }
  return pal::ContentsGravity::ResizeAspect;
}

void MZRImageView::updateLayer() {
  pal::View::updateLayer();
  if (const pal::Ref<pal::Layer>& layer = this->layer()) {
    layer->setContents(image_);
    layer->setContentsGravity(imageLayerContentsGravity());
  }
}
