#include "pal/ui/VectorAnimationView.h"

#include <rlottie.h>
#include <rlottiecommon.h>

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
  startTimer();
}

void VectorAnimationView::startTimer() {
  standingStill_ = false;
  const auto interval = std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(1.0 / frameRate_));
  std::weak_ptr<VectorAnimationView> weak = sharedFrom<VectorAnimationView>();
  timer_ = RunLoop::main().scheduleRepeatingTimer(interval, [weak](RunLoop::Timer&) {
    if (auto self = weak.lock()) {
      self->advance();
    }
  });
}

void VectorAnimationView::stop() {
  if (!isAnimationPlaying()) {
    return;
  }
  timer_.cancel();
  standingStill_ = false;
  if (auto done = std::move(completion_)) {
    done(false);
  }
}

bool VectorAnimationView::canBeSeen() const {
  const Window* shownIn = window();
  return shownIn && shownIn->isVisible() && !shownIn->isMiniaturized() && !isHiddenOrHasHiddenAncestor();
}

void VectorAnimationView::advance() {
  // Frames that nobody could see would only wake the thread: the timer goes until the view is drawn again.
  if (!canBeSeen()) {
    timer_.cancel();
    standingStill_ = true;
    return;
  }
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

void VectorAnimationView::viewDidMoveToWindow() {
  View::viewDidMoveToWindow();
  if (standingStill_ && canBeSeen()) {
    startTimer();
  }
}

namespace {

// rlottie hands a frame's shapes over as a tree of layers holding paths already placed at the size asked
// for, with the opacity of their layers and groups folded into their colours. Solid fills and strokes are
// drawn from that tree straight into the context, on this thread: rlottie's own rasteriser would hand each
// path to its pool of threads and wait for it. Anything else (masks, mattes, clips, layers composited with
// an opacity of their own, gradients, dashes, images) is left to that rasteriser.
bool drawsAsPaths(const LOTLayerNode& layer) {
  if (!layer.mVisible) {
    return true;
  }
  if (layer.mMaskList.size > 0 || layer.mMatte != MatteNone || layer.mClipPath.elmCount > 0 || layer.mAlpha != 255) {
    return false;
  }
  for (std::size_t i = 0; i < layer.mNodeList.size; ++i) {
    const LOTNode& node = *layer.mNodeList.ptr[i];
    if (node.mBrushType != BrushSolid || node.mImageInfo.data ||
        (node.mStroke.enable && node.mStroke.dashArraySize > 0)) {
      return false;
    }
  }
  for (std::size_t i = 0; i < layer.mLayerList.size; ++i) {
    if (!drawsAsPaths(*layer.mLayerList.ptr[i])) {
      return false;
    }
  }
  return true;
}

// The elements of an rlottie path: move-to and line-to take one point, cubic-to three, close none.
void addPath(cairo_t* cr, const LOTNode& node) {
  enum : char { MoveTo = 0, LineTo = 1, CubicTo = 2, Close = 3 };
  const float* point = node.mPath.ptPtr;
  const float* end = point + node.mPath.ptCount;
  cairo_new_path(cr);
  for (std::size_t i = 0; i < node.mPath.elmCount; ++i) {
    switch (node.mPath.elmPtr[i]) {
      case MoveTo:
        if (end - point < 2) return;
        cairo_move_to(cr, point[0], point[1]);
        point += 2;
        break;
      case LineTo:
        if (end - point < 2) return;
        cairo_line_to(cr, point[0], point[1]);
        point += 2;
        break;
      case CubicTo:
        if (end - point < 6) return;
        cairo_curve_to(cr, point[0], point[1], point[2], point[3], point[4], point[5]);
        point += 6;
        break;
      case Close:
        cairo_close_path(cr);
        break;
      default:
        return;
    }
  }
}

cairo_line_cap_t lineCap(LOTCapStyle cap) {
  switch (cap) {
    case CapSquare:
      return CAIRO_LINE_CAP_SQUARE;
    case CapRound:
      return CAIRO_LINE_CAP_ROUND;
    default:
      return CAIRO_LINE_CAP_BUTT;
  }
}

cairo_line_join_t lineJoin(LOTJoinStyle join) {
  switch (join) {
    case JoinBevel:
      return CAIRO_LINE_JOIN_BEVEL;
    case JoinRound:
      return CAIRO_LINE_JOIN_ROUND;
    default:
      return CAIRO_LINE_JOIN_MITER;
  }
}

// Bottom first: the tree lists layers and shapes in the order they are painted.
void drawPaths(cairo_t* cr, const LOTLayerNode& layer) {
  if (!layer.mVisible) {
    return;
  }
  for (std::size_t i = 0; i < layer.mLayerList.size; ++i) {
    drawPaths(cr, *layer.mLayerList.ptr[i]);
  }
  for (std::size_t i = 0; i < layer.mNodeList.size; ++i) {
    const LOTNode& node = *layer.mNodeList.ptr[i];
    if (node.mColor.a == 0 || node.mPath.elmCount == 0) {
      continue;
    }
    addPath(cr, node);
    cairo_set_source_rgba(cr, node.mColor.r / 255.0, node.mColor.g / 255.0, node.mColor.b / 255.0,
                          node.mColor.a / 255.0);
    if (node.mStroke.enable) {
      cairo_set_line_width(cr, node.mStroke.width);
      cairo_set_line_cap(cr, lineCap(node.mStroke.cap));
      cairo_set_line_join(cr, lineJoin(node.mStroke.join));
      if (node.mStroke.miterLimit > 0) {
        cairo_set_miter_limit(cr, node.mStroke.miterLimit);
      }
      cairo_stroke(cr);
    } else {
      cairo_set_fill_rule(cr, node.mFillRule == FillEvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING);
      cairo_fill(cr);
    }
  }
}

}  // namespace

void VectorAnimationView::drawRect(Rect) {
  if (standingStill_) {
    startTimer();
  }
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
  const std::size_t frameNumber = std::min(currentFrame_, totalFrames_ - 1);

  cairo_t* cr = context->cairo();
  cairo_save(cr);
  // Local space in pixels with y down from the top-left of the target, whatever the orientation of user
  // space.
  if (context->isFlipped()) {
    cairo_translate(cr, target.minX(), target.minY());
  } else {
    cairo_translate(cr, target.minX(), target.maxY());
    cairo_scale(cr, 1, -1);
  }
  cairo_scale(cr, target.width() / width, target.height() / height);

  const LOTLayerNode* tree = animation_->renderTree(frameNumber, width, height);
  if (tree && drawsAsPaths(*tree)) {
    frameSurface_.reset();
    drawPaths(cr, *tree);
    cairo_restore(cr);
    return;
  }

  // rlottie draws premultiplied native-endian ARGB words, Cairo's own ARGB32: the frame goes straight into
  // a surface kept from frame to frame, with no copy or conversion on the way to the screen.
  if (!frameSurface_ || cairo_image_surface_get_width(frameSurface_.get()) != width ||
      cairo_image_surface_get_height(frameSurface_.get()) != height) {
    frameSurface_.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height));
  }
  cairo_surface_t* surface = frameSurface_.get();
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  if (data) {
    const int stride = cairo_image_surface_get_stride(surface);
    std::memset(data, 0, static_cast<std::size_t>(stride) * height);
    rlottie::Surface frame(reinterpret_cast<std::uint32_t*>(data), width, height, static_cast<std::size_t>(stride));
    animation_->renderSync(frameNumber, frame);
    cairo_surface_mark_dirty(surface);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
  }
  cairo_restore(cr);
}

}  // namespace pal
