/*
 * Detaches the old content view before attaching the new one, and on a resize lets the base class
 * take the size first.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerView.h"

void ZNPPlayerView::setContentView(const pal::Ref<pal::View>& view) {
  if (view == contentView_) {
    return;
  }
  if (contentView_) {
    contentView_->removeFromSuperview();
  }
  contentView_ = view;
  if (contentView_) {
    addSubview(contentView_);
  }
}

void ZNPPlayerView::setFrameSize(pal::Size size) {
  pal::View::setFrameSize(size);
  if (contentView_) {
    contentView_->setFrame(pal::Rect(pal::Point{0, 0}, size));
  }
}
