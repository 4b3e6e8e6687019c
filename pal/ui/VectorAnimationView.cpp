#include "pal/ui/VectorAnimationView.h"

#include <rlottie.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "pal/ui/GraphicsContext.h"
#include "pal/ui/Window.h"

namespace pal {

Ref<VectorAnimationView> VectorAnimationView::animationFromFile(const std::optional<std::string>& path) {
  auto view = std::make_shared<VectorAnimationView>();
  if (!path) {
    return view;
  }
  view->animation_ = rlottie::Animation::loadFromFile(*path, /*cachePolicy=*/false);
  if (!view->animation_) {
    return view;
  }
  std::size_t width = 0;
  std::size_t height = 0;
  view->animation_->size(width, height);
  view->animationSize_ = Size{static_cast<double>(width), static_cast<double>(height)};
  view->frameRate_ = view->animation_->frameRate();
  view->totalFrames_ = view->animation_->totalFrame();
  if (view->frameRate_ <= 0 || view->totalFrames_ == 0 || width == 0 || height == 0) {
    view->animation_.reset();
    view->animationSize_ = Size{};
    view->frameRate_ = 0;
    view->totalFrames_ = 0;
    return view;
  }
  view->setFrameSize(view->animationSize_);
  return view;
}

VectorAnimationView::VectorAnimationView(Rect frame) : View(frame) {}

VectorAnimationView::~VectorAnimationView() {
  timer_.cancel();
}

void VectorAnimationView::setContentMode(ContentMode mode) {
  contentMode_ = mode;
  setNeedsDisplay(true);
}

void VectorAnimationView::playWithCompletion(Completion completion) {
  stop();
  completion_ = std::move(completion);
  currentFrame_ = 0;
  setNeedsDisplay(true);
  if (!animation_) {
    if (auto done = std::move(completion_)) {
      done(true);
    }
    return;
  }
  const auto interval = std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(1.0 / frameRate_));
  std::weak_ptr<VectorAnimationView> weak = sharedFrom<VectorAnimationView>();
  timer_ = RunLoop::main().scheduleRepeatingTimer(interval, [weak](RunLoop::Timer&) {
    if (auto self = weak.lock()) {
      self->advance();
    }
  });
}

void VectorAnimationView::stop() {
  if (!timer_.isValid()) {
    return;
  }
  timer_.cancel();
  if (auto done = std::move(completion_)) {
    done(false);
  }
}

void VectorAnimationView::advance() {
  if (currentFrame_ + 1 < totalFrames_) {
    ++currentFrame_;
    setNeedsDisplay(true);
    return;
  }
  if (loop_) {
    currentFrame_ = 0;
    setNeedsDisplay(true);
    return;
  }
  timer_.cancel();
  if (auto done = std::move(completion_)) {
    done(true);
  }
}

Ref<Image> VectorAnimationView::renderFrame(std::size_t frame, int width, int height) {
  std::vector<std::uint32_t> argb(static_cast<std::size_t>(width) * height, 0);
  rlottie::Surface surface(argb.data(), width, height, static_cast<std::size_t>(width) * 4);
  animation_->renderSync(frame, surface);
  // rlottie gives premultiplied ARGB words; images hold premultiplied R, G, B, A bytes.
  std::vector<std::uint8_t> rgba(argb.size() * 4);
  for (std::size_t i = 0; i < argb.size(); ++i) {
    const std::uint32_t word = argb[i];
    rgba[i * 4] = static_cast<std::uint8_t>(word >> 16);
    rgba[i * 4 + 1] = static_cast<std::uint8_t>(word >> 8);
    rgba[i * 4 + 2] = static_cast<std::uint8_t>(word);
    rgba[i * 4 + 3] = static_cast<std::uint8_t>(word >> 24);
  }
  return Image::makeWithPixels(width, height, static_cast<std::size_t>(width) * 4, rgba.data(), rgba.size());
}

void VectorAnimationView::drawRect(Rect) {
  GraphicsContext* context = GraphicsContext::current();
  if (!animation_ || !context || animationSize_.width <= 0 || animationSize_.height <= 0) {
    return;
  }
  Rect target = bounds();
  if (contentMode_ == ContentMode::AspectFit) {
    const double scale = std::min(target.size.width / animationSize_.width,
                                  target.size.height / animationSize_.height);
    const Size fitted{animationSize_.width * scale, animationSize_.height * scale};
    target = Rect{{target.origin.x + (target.size.width - fitted.width) / 2,
                   target.origin.y + (target.size.height - fitted.height) / 2},
                  fitted};
  }
  const double pixelScale = window() ? window()->backingScaleFactor() : 1;
  const int width = std::max(1, static_cast<int>(std::lround(target.size.width * pixelScale)));
  const int height = std::max(1, static_cast<int>(std::lround(target.size.height * pixelScale)));
  if (auto image = renderFrame(std::min(currentFrame_, totalFrames_ - 1), width, height)) {
    context->drawImage(*image, target);
  }
}

}  // namespace pal
