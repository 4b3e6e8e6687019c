#include "pal/ui/VectorAnimationView.h"

#include <rlottie.h>

#include <algorithm>
#include <cstring>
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
  // rlottie draws premultiplied native-endian ARGB words, Cairo's own ARGB32: the frame goes straight into
  // a surface kept from frame to frame, with no copy or conversion on the way to the screen.
  if (!frameSurface_ || cairo_image_surface_get_width(frameSurface_.get()) != width ||
      cairo_image_surface_get_height(frameSurface_.get()) != height) {
    frameSurface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  }
  cairo_surface_t* surface = frameSurface_.get();
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data) {
    return;
  }
  const int stride = cairo_image_surface_get_stride(surface);
  std::memset(data, 0, static_cast<std::size_t>(stride) * height);
  rlottie::Surface frame(reinterpret_cast<std::uint32_t*>(data), width, height, static_cast<std::size_t>(stride));
  animation_->renderSync(std::min(currentFrame_, totalFrames_ - 1), frame);
  cairo_surface_mark_dirty(surface);

  cairo_t* cr = context->cairo();
  cairo_save(cr);
  // Local space with y down from the top-left of the target, whatever the orientation of user space.
  if (context->isFlipped()) {
    cairo_translate(cr, target.minX(), target.minY());
  } else {
    cairo_translate(cr, target.minX(), target.maxY());
    cairo_scale(cr, 1, -1);
  }
  cairo_scale(cr, target.width() / width, target.height() / height);
  cairo_set_source_surface(cr, surface, 0, 0);
  cairo_paint(cr);
  cairo_restore(cr);
}

}  // namespace pal
