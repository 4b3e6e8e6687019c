#include "pal/ui/VideoView.h"

#include <cmath>
#include <cstring>

namespace pal {

VideoView::VideoView(Rect frame) : View(frame) {
  updateDrawableSize();
}

void VideoView::setFrameSize(Size size) {
  View::setFrameSize(size);
  updateDrawableSize();
}

void VideoView::setBoundsSize(Size size) {
  View::setBoundsSize(size);
  updateDrawableSize();
}

void VideoView::updateDrawableSize() {
  const Rect b = bounds();
  std::lock_guard lock(mutex_);
  drawableWidth_ = b.size.width > 0 ? static_cast<int>(std::lround(b.size.width)) : 0;
  drawableHeight_ = b.size.height > 0 ? static_cast<int>(std::lround(b.size.height)) : 0;
}

void VideoView::drawableSize(int& width, int& height) const {
  std::lock_guard lock(mutex_);
  width = drawableWidth_;
  height = drawableHeight_;
}

bool VideoView::presentFrame(int width, int height, int stride, const std::uint8_t* pixels) {
  if (!pixels || width <= 0 || height <= 0 || stride < width * 4)
    return false;
  std::function<void(VideoView&)> handler;
  {
    std::lock_guard lock(mutex_);
    frame_.width = width;
    frame_.height = height;
    frame_.stride = width * 4;
    frame_.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
      std::memcpy(frame_.pixels.data() + static_cast<std::size_t>(row) * width * 4,
                  pixels + static_cast<std::size_t>(row) * stride, static_cast<std::size_t>(width) * 4);
    }
    ++frame_.serial;
    handler = frameHandler_;
  }
  if (handler)
    handler(*this);
  return true;
}

std::optional<VideoFrame> VideoView::currentFrame() const {
  std::lock_guard lock(mutex_);
  if (frame_.serial == 0)
    return std::nullopt;
  return frame_;
}

std::uint64_t VideoView::frameCount() const {
  std::lock_guard lock(mutex_);
  return frame_.serial;
}

void VideoView::setFrameHandler(std::function<void(VideoView&)> handler) {
  std::lock_guard lock(mutex_);
  frameHandler_ = std::move(handler);
}

}  // namespace pal
