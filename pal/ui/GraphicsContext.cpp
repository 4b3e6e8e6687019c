/*
 * Keeps two stacks in step: Cairo's own saved states, which hold the transform and clip, and
 * states_, which holds the colours and the compositing operation. Setters change just the top of
 * states_; a fill or image draw passes the values on to Cairo inside its own cairo_save and
 * cairo_restore, so nothing leaks into later drawing. Code that reaches a context through
 * current() depends on a CurrentScope being alive on the same thread.
 */
#include "pal/ui/GraphicsContext.h"

#include <algorithm>
#include <cmath>

#include "pal/ui/CairoSupport.h"

namespace pal {

namespace {

// One pointer per thread, not owning: a context must outlive any CurrentScope made for it, and
// nested scopes must end in reverse order.
thread_local GraphicsContext* currentContext = nullptr;

}  // namespace

GraphicsContext::GraphicsContext(cairo_t* cr) : cr_(cairo_reference(cr)) {}

GraphicsContext::~GraphicsContext() {
  cairo_destroy(cr_);
  if (ownedSurface_) {
    cairo_surface_destroy(ownedSurface_);
  }
}

std::unique_ptr<GraphicsContext> GraphicsContext::makeBitmap(Size size, double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) {
    scale = 1;
  }
  auto pixels = [scale](double points) {
    // Subtracting 1e-9 stops rounding noise from adding a pixel: 7.000000000000001 gives 7, while
    // 33.3 points at scale 2 (66.6) give 67.
    const double v = std::ceil(points * scale - 1e-9);
    return static_cast<int>(std::clamp(std::isfinite(v) ? v : 1.0, 1.0, double(Image::kMaxDimension)));
  };
  detail::SurfacePtr surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixels(size.width), pixels(size.height)));
  detail::CairoPtr cr(cairo_create(surface.get()));
  auto context = std::make_unique<GraphicsContext>(cr.get());
  // The context takes over this surface reference; cr drops its own on return, leaving the one the
  // constructor added.
  context->ownedSurface_ = surface.release();
  // Points with y up: the bottom of the bitmap is y 0.
  cairo_scale(context->cr_, scale, scale);
  // The height comes from the rounded pixel count, so 67 rows at scale 2 flip about 33.5 points
  // and y 0 falls exactly on the bitmap's lower edge.
  context->flip(cairo_image_surface_get_height(context->ownedSurface_) / scale);
  return context;
}

Ref<Image> GraphicsContext::makeImage() const {
  // cairo_get_target gives the original surface, so drawing inside an open transparency layer is
  // not in the image yet.
  return detail::imageFromSurface(cairo_get_target(cr_));
}

GraphicsContext* GraphicsContext::current() {
  return currentContext;
}

GraphicsContext::CurrentScope::CurrentScope(GraphicsContext& context) : previous_(currentContext) {
  currentContext = &context;
}

GraphicsContext::CurrentScope::~CurrentScope() {
  currentContext = previous_;
}

void GraphicsContext::saveGraphicsState() {
  cairo_save(cr_);
  states_.push_back(states_.back());
}

void GraphicsContext::restoreGraphicsState() {
  // The first state is never popped, which keeps states_.back() valid, and a cairo_restore without
  // its save would put the Cairo context into a lasting error state.
  if (states_.size() < 2) {
    return;
  }
  states_.pop_back();
  cairo_restore(cr_);
}

void GraphicsContext::translate(double dx, double dy) {
  cairo_translate(cr_, dx, dy);
}

void GraphicsContext::scale(double sx, double sy) {
  cairo_scale(cr_, sx, sy);
}

void GraphicsContext::flip(double height) {
  // Cairo applies the later call to coordinates first: with height 100, y 30 becomes -30 and then
  // 70.
  cairo_translate(cr_, 0, height);
  cairo_scale(cr_, 1, -1);
}

bool GraphicsContext::isFlipped() const {
  cairo_matrix_t m;
  cairo_get_matrix(cr_, &m);
  // Device space grows downwards; user space does too when the transform keeps orientation.
  return m.xx * m.yy - m.xy * m.yx > 0;
}

void GraphicsContext::setColor(const Color& color) {
  setFillColor(color);
  setStrokeColor(color);
}

cairo_operator_t GraphicsContext::cairoOperator(CompositingOperation op) {
  switch (op) {
    case CompositingOperation::Clear:
      return CAIRO_OPERATOR_CLEAR;
    case CompositingOperation::Copy:
      return CAIRO_OPERATOR_SOURCE;
    case CompositingOperation::SourceOver:
      return CAIRO_OPERATOR_OVER;
    case CompositingOperation::SourceIn:
      return CAIRO_OPERATOR_IN;
    case CompositingOperation::SourceOut:
      return CAIRO_OPERATOR_OUT;
    case CompositingOperation::SourceAtop:
      return CAIRO_OPERATOR_ATOP;
    case CompositingOperation::DestinationOver:
      return CAIRO_OPERATOR_DEST_OVER;
    case CompositingOperation::DestinationIn:
      return CAIRO_OPERATOR_DEST_IN;
    case CompositingOperation::DestinationOut:
      return CAIRO_OPERATOR_DEST_OUT;
    case CompositingOperation::DestinationAtop:
      return CAIRO_OPERATOR_DEST_ATOP;
    case CompositingOperation::XOR:
      return CAIRO_OPERATOR_XOR;
    case CompositingOperation::PlusLighter:
      return CAIRO_OPERATOR_ADD;
  }
  // The numbering skips 11 and 12; a value without a case draws as SourceOver.
  return CAIRO_OPERATOR_OVER;
}

void GraphicsContext::setSourceColor(const Color& color) {
  cairo_set_source_rgba(cr_, color.red, color.green, color.blue, color.alpha);
}

void GraphicsContext::fillRect(Rect rect) {
  fillRect(rect, compositingOperation());
}

void GraphicsContext::fillRect(Rect rect, CompositingOperation op) {
  rect = rect.standardized();
  if (rect.isEmpty()) {
    return;
  }
  cairo_save(cr_);
  // The current path is not part of what cairo_save keeps, so leftovers from earlier drawing have
  // to be cleared or they would be filled too.
  cairo_new_path(cr_);
  cairo_rectangle(cr_, rect.minX(), rect.minY(), rect.width(), rect.height());
  cairo_set_operator(cr_, cairoOperator(op));
  setSourceColor(fillColor());
  cairo_fill(cr_);
  cairo_restore(cr_);
}

void GraphicsContext::clipToRect(Rect rect) {
  rect = rect.standardized();
  cairo_new_path(cr_);
  // An empty rectangle still clips, to nothing, so later drawing disappears instead of going
  // unclipped. Clips only shrink; restoring an earlier state is the way to widen them again.
  cairo_rectangle(cr_, rect.minX(), rect.minY(), std::max(rect.width(), 0.0), std::max(rect.height(), 0.0));
  cairo_clip(cr_);
}

Rect GraphicsContext::clipBoundingBox() const {
  double x1, y1, x2, y2;
  cairo_clip_extents(cr_, &x1, &y1, &x2, &y2);
  return Rect(std::min(x1, x2), std::min(y1, y2), std::abs(x2 - x1), std::abs(y2 - y1));
}

void GraphicsContext::drawImage(const Image& image,
                                Rect dest,
                                std::optional<Rect> src,
                                CompositingOperation op,
                                double fraction) {
  dest = dest.standardized();
  const Rect whole(0, 0, image.width(), image.height());
  Rect part = src ? src->standardized().intersection(whole) : whole;
  if (dest.isEmpty() || part.isEmpty()) {
    return;
  }
  // Where the destination covers more device pixels than the part has (a backing scale of 2), the
  // double-resolution picture is drawn instead, with the part in its pixels.
  const Image* drawn = &image;
  if (const auto& sharper = image.doubleResolution()) {
    double deviceWidth = dest.width();
    double deviceHeight = dest.height();
    cairo_user_to_device_distance(cr_, &deviceWidth, &deviceHeight);
    // Half a pixel of tolerance keeps rounding from choosing the larger picture. A 16 x 16 part
    // drawn into 16 x 16 points at scale 2 covers 32 device pixels, more than 16.5, so the part is
    // doubled to 32 x 32.
    if (std::abs(deviceWidth) > part.width() + 0.5 || std::abs(deviceHeight) > part.height() + 0.5) {
      drawn = sharper.get();
      part = Rect(part.minX() * 2, part.minY() * 2, part.width() * 2, part.height() * 2);
    }
  }
  // The part in the image's rows (top first), whole pixels so that no neighbour bleeds in when stretched.
  const Rect pixels =
      Rect(part.minX(), drawn->height() - part.maxY(), part.width(), part.height()).integral();
  // Only the pixels that the clip lets through are converted (with a margin for the filter's
  // neighbours): an animation that redraws a small area over a large picture converts that area alone.
  Rect visible = pixels;
  double clipX1, clipY1, clipX2, clipY2;
  cairo_clip_extents(cr_, &clipX1, &clipY1, &clipX2, &clipY2);
  const Rect shown = Rect(clipX1, clipY1, clipX2 - clipX1, clipY2 - clipY1).intersection(dest);
  if (shown.isEmpty()) {
    return;
  }
  // Image pixels per user-space unit. For 1000 pixels across 100 units this is 10, and the margin
  // becomes 12 when the vertical ratio is no larger.
  const double perX = pixels.width() / dest.width();
  const double perY = pixels.height() / dest.height();
  // Distance from the visual top of dest to the visual top of the shown area, since image rows
  // count from the top in either orientation.
  const double topY = isFlipped() ? shown.minY() - dest.minY() : dest.maxY() - shown.maxY();
  const double margin = 2 + std::ceil(std::max(perX, perY));
  // With 10 pixels per unit and units 40 to 50 showing, columns 388 to 512 are taken. Intersecting
  // with pixels stops the margin from reaching beyond the requested part.
  visible = Rect(pixels.minX() + (shown.minX() - dest.minX()) * perX - margin,
                 pixels.minY() + topY * perY - margin, shown.width() * perX + 2 * margin,
                 shown.height() * perY + 2 * margin)
                .integral()
                .intersection(pixels);
  if (visible.isEmpty()) {
    return;
  }
  detail::SurfacePtr piece =
      detail::surfaceFromImage(*drawn, static_cast<int>(visible.minX()), static_cast<int>(visible.minY()),
                               static_cast<int>(visible.width()), static_cast<int>(visible.height()));
  cairo_save(cr_);
  // Local space with y down from the top-left of dest, whatever the orientation of user space.
  if (isFlipped()) {
    cairo_translate(cr_, dest.minX(), dest.minY());
  } else {
    cairo_translate(cr_, dest.minX(), dest.maxY());
    cairo_scale(cr_, 1, -1);
  }
  // The clip, not the painted shape, confines the drawing to dest, so operators that also change
  // pixels where the source is absent cannot touch the surroundings.
  cairo_rectangle(cr_, 0, 0, dest.width(), dest.height());
  cairo_clip(cr_);
  // From here one unit is one image pixel, and the piece is placed at its offset within the part.
  cairo_scale(cr_, dest.width() / pixels.width(), dest.height() / pixels.height());
  cairo_set_source_surface(cr_, piece.get(), visible.minX() - pixels.minX(), visible.minY() - pixels.minY());
  // Repeats the edge pixels, so that filtering a stretched image does not fade its borders into
  // transparency.
  cairo_pattern_set_extend(cairo_get_source(cr_), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr_, cairoOperator(op));
  cairo_paint_with_alpha(cr_, std::clamp(fraction, 0.0, 1.0));
  cairo_restore(cr_);
}

void GraphicsContext::beginTransparencyLayer() {
  saveGraphicsState();
  // Saves made inside the layer must be restored before it ends, because Cairo refuses to pop a
  // group at another nesting level.
  cairo_push_group(cr_);
}

void GraphicsContext::endTransparencyLayer(double alpha) {
  cairo_pop_group_to_source(cr_);
  // The layer is blended over what lies below whatever operation was current at the beginning. The
  // opacity applies once to the finished group, so overlapping shapes inside do not show through
  // each other; restoring then drops the group source and this operator.
  cairo_set_operator(cr_, CAIRO_OPERATOR_OVER);
  cairo_paint_with_alpha(cr_, std::clamp(alpha, 0.0, 1.0));
  restoreGraphicsState();
}

}  // namespace pal
