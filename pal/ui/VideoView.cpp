/*
 * Passes video frames from a rendering thread to whoever draws them. Frames come in by copy
 * through presentFrame, or through beginFrame and endFrame, which swap a back buffer with the
 * newest frame. The mutex guards the frame, its handler and the drawable size. The back buffer is
 * outside it and belongs to the renderer thread; the GL drawer and its handler are unlocked too
 * and belong to the main thread.
 */
#include "pal/ui/VideoView.h"

#include <cmath>
#include <cstring>
#include <utility>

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

// The size is cached under the lock so that drawableSize need not read the view's bounds from
// another thread.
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
    // Rows are packed as they are copied: at width 100 a source stride of 512 becomes 400,
    // dropping 112 bytes per row.
    frame_.stride = width * 4;
    frame_.format = VideoPixelFormat::Rgba;
    frame_.pixels.resize(static_cast<std::size_t>(width) * height * 4);
    for (int row = 0; row < height; ++row) {
      std::memcpy(frame_.pixels.data() + static_cast<std::size_t>(row) * width * 4,
                  pixels + static_cast<std::size_t>(row) * stride, static_cast<std::size_t>(width) * 4);
    }
    ++frame_.serial;
    // Copied here and run after unlocking: mutex_ is not recursive, so a handler calling
    // currentFrame under the lock would deadlock.
    handler = frameHandler_;
  }
  if (handler)
    handler(*this);
  return true;
}

std::uint8_t* VideoView::beginFrame(int width, int height) {
  if (width <= 0 || height <= 0)
    return nullptr;
  backWidth_ = width;
  backHeight_ = height;
  back_.resize(static_cast<std::size_t>(width) * height * 4);
  // Old pixels are not cleared, and the pointer is the renderer's only until endFrame swaps the
  // buffer away.
  return back_.data();
}

void VideoView::endFrame(VideoPixelFormat format) {
  if (backWidth_ <= 0 || backHeight_ <= 0)
    return;
  std::function<void(VideoView&)> handler;
  {
    std::lock_guard lock(mutex_);
    frame_.pixels.swap(back_);
    frame_.width = backWidth_;
    frame_.height = backHeight_;
    frame_.stride = backWidth_ * 4;
    frame_.format = format;
    ++frame_.serial;
    handler = frameHandler_;
  }
  if (handler)
    handler(*this);
}

std::optional<VideoFrame> VideoView::currentFrame() const {
  std::lock_guard lock(mutex_);
  if (frame_.serial == 0)
    return std::nullopt;
  VideoFrame copy = frame_;
  if (copy.format == VideoPixelFormat::Bgrx) {
    for (std::size_t i = 0; i + 3 < copy.pixels.size(); i += 4) {
      // Bytes 10, 20, 30, 0 become 30, 20, 10, 255.
      std::swap(copy.pixels[i], copy.pixels[i + 2]);
      copy.pixels[i + 3] = 255;
    }
    copy.format = VideoPixelFormat::Rgba;
  }
  return copy;
}

bool VideoView::withCurrentFrame(const std::function<void(const VideoFrame&)>& paint) const {
  std::lock_guard lock(mutex_);
  if (frame_.serial == 0)
    return false;
  // mutex_ is held here, so paint must not call this view's locking methods.
  paint(frame_);
  return true;
}

std::uint64_t VideoView::frameCount() const {
  std::lock_guard lock(mutex_);
  return frame_.serial;
}

void VideoView::setFrameHandler(std::function<void(VideoView&)> handler) {
  std::lock_guard lock(mutex_);
  frameHandler_ = std::move(handler);
}

void VideoView::setGlDrawer(std::shared_ptr<VideoGlDrawer> drawer) {
  if (drawer == glDrawer_)
    return;
  glDrawer_ = std::move(drawer);
  // The new drawer is already stored, so glDrawer() gives it to the handler.
  if (glDrawerHandler_)
    glDrawerHandler_(*this);
}

void VideoView::setGlDrawerHandler(std::function<void(VideoView&)> handler) {
  glDrawerHandler_ = std::move(handler);
}

}  // namespace pal
