/*
 * Keeps a tree of layers and draws it from back to front. A superlayer owns its sublayers, while
 * each sublayer points back with a plain pointer, so insertAt and removeFromSuperlayer change both
 * sides together. The frame is not stored but worked out from position, anchor point and bounds
 * size. Drawing starts in render, which hands each sublayer to renderSublayer; that maps the
 * coordinates and calls render again, one level down.
 */
#include "pal/ui/Layer.h"

#include <algorithm>
#include <cmath>

#include "pal/foundation/Exception.h"
#include "pal/ui/Autoresizing.h"
#include "pal/ui/BezierPath.h"
#include "pal/ui/GraphicsContext.h"

namespace pal {

Ref<Layer> Layer::make() {
  return std::make_shared<Layer>();
}

// A sublayer that others still hold outlives this layer, so its back pointer is cleared here
// rather than left dangling.
Layer::~Layer() {
  for (const Ref<Layer>& sublayer : sublayers_) {
    sublayer->superlayer_ = nullptr;
  }
}

void Layer::setBounds(Rect bounds) {
  const Size oldSize = bounds_.size;
  bounds_ = bounds;
  // Moving only the bounds origin leaves the sublayers' frames alone; just a new size goes on. The
  // setFrame below calls setBounds on the sublayer, so the change travels down the tree.
  if (oldSize == bounds.size) {
    return;
  }
  const std::vector<Ref<Layer>> sublayers = sublayers_;
  for (const Ref<Layer>& sublayer : sublayers) {
    const unsigned mask = sublayer->autoresizingMask_;
    if (mask == LayerNotSizable) {
      continue;
    }
    Rect frame = sublayer->frame();
    autoresizeAxis(oldSize.width, bounds.size.width, frame.origin.x, frame.size.width, mask & LayerMinXMargin,
                   mask & LayerWidthSizable, mask & LayerMaxXMargin);
    autoresizeAxis(oldSize.height, bounds.size.height, frame.origin.y, frame.size.height,
                   mask & LayerMinYMargin, mask & LayerHeightSizable, mask & LayerMaxYMargin);
    sublayer->setFrame(frame);
  }
}

// With position (50, 50), anchor (0.5, 0.5) and size 20 by 10, the origin is (40, 45).
Rect Layer::frame() const {
  return Rect(position_.x - anchorPoint_.x * bounds_.size.width,
              position_.y - anchorPoint_.y * bounds_.size.height, bounds_.size.width, bounds_.size.height);
}

// The inverse of frame(): the anchor point and the bounds origin stay as they are, and position is
// solved for.
void Layer::setFrame(Rect frame) {
  frame = frame.standardized();
  setBounds(Rect(bounds_.origin, frame.size));
  position_ = {frame.minX() + anchorPoint_.x * frame.width(), frame.minY() + anchorPoint_.y * frame.height()};
}

void Layer::setOpacity(double opacity) {
  // NaN fails every comparison and would pass through std::clamp unchanged, so it is caught first
  // and counts as opaque.
  opacity_ = std::isnan(opacity) ? 1 : std::clamp(opacity, 0.0, 1.0);
}

Rect Layer::contentsRect(Size image) const {
  const Rect b = bounds_;
  const std::string& g = contentsGravity_;
  // An empty image gets an empty rectangle, which also keeps the divisions below from dividing by
  // zero.
  if (image.width <= 0 || image.height <= 0) {
    return Rect();
  }
  if (g == ContentsGravity::ResizeAspect || g == ContentsGravity::ResizeAspectFill) {
    const double sx = b.width() / image.width;
    const double sy = b.height() / image.height;
    // A 200 by 100 image in 100 by 100 bounds has sx 0.5 and sy 1. ResizeAspect takes 0.5 and
    // gives 100 by 50; ResizeAspectFill takes 1 and gives 200 by 100, sticking out 50 on either
    // side.
    const double s = g == ContentsGravity::ResizeAspect ? std::min(sx, sy) : std::max(sx, sy);
    const Size fitted{image.width * s, image.height * s};
    return Rect(b.midX() - fitted.width / 2, b.midY() - fitted.height / 2, fitted.width, fitted.height);
  }
  const bool left =
      g == ContentsGravity::Left || g == ContentsGravity::TopLeft || g == ContentsGravity::BottomLeft;
  const bool right =
      g == ContentsGravity::Right || g == ContentsGravity::TopRight || g == ContentsGravity::BottomRight;
  const bool top =
      g == ContentsGravity::Top || g == ContentsGravity::TopLeft || g == ContentsGravity::TopRight;
  const bool bottom =
      g == ContentsGravity::Bottom || g == ContentsGravity::BottomLeft || g == ContentsGravity::BottomRight;
  const bool placed = left || right || top || bottom || g == ContentsGravity::Center;
  if (!placed) {
    return b;  // resize, and names we do not know
  }
  // The image keeps its size here, and an axis the gravity does not name is centred: "top" puts a
  // 40 by 20 image in bounds (0, 0, 100, 100) at (30, 80).
  const double x = left ? b.minX() : right ? b.maxX() - image.width : b.midX() - image.width / 2;
  const double y = bottom ? b.minY() : top ? b.maxY() - image.height : b.midY() - image.height / 2;
  return Rect(x, y, image.width, image.height);
}

void Layer::addSublayer(const Ref<Layer>& layer) {
  insertSublayerAtIndex(layer, sublayers_.size());
}

void Layer::insertSublayerAtIndex(const Ref<Layer>& layer, std::size_t index) {
  insertAt(layer, index);
}

void Layer::insertSublayerBelow(const Ref<Layer>& layer, const Layer* sibling) {
  insertRelative(layer, sibling, false);
}

void Layer::insertSublayerAbove(const Ref<Layer>& layer, const Layer* sibling) {
  insertRelative(layer, sibling, true);
}

void Layer::insertRelative(const Ref<Layer>& layer, const Layer* sibling, bool above) {
  // A layer already in this list is taken out before the sibling is looked up, because its removal
  // shifts the indices. Moving A above C in [A, B, C] first leaves [B, C], so C is found at 1 and
  // A goes in at 2.
  if (layer && layer->superlayer_ == this) {
    const Ref<Layer> keep = layer;
    keep->removeFromSuperlayer();
    insertRelative(keep, sibling, above);
    return;
  }
  auto it = std::find_if(sublayers_.begin(), sublayers_.end(),
                         [sibling](const Ref<Layer>& l) { return sibling && l.get() == sibling; });
  if (it == sublayers_.end()) {
    insertAt(layer, above ? sublayers_.size() : 0);
    return;
  }
  insertAt(layer, std::size_t(it - sublayers_.begin()) + (above ? 1 : 0));
}

void Layer::insertAt(const Ref<Layer>& layer, std::size_t index) {
  if (!layer) {
    throw InvalidArgumentException("Layer: the sublayer is nil");
  }
  // Walking up from this layer finds a cycle before anything is changed, so a throw leaves both
  // trees as they were.
  for (const Layer* a = this; a; a = a->superlayer_) {
    if (a == layer.get()) {
      throw InvalidArgumentException("Layer: a layer cannot be a sublayer of itself or its sublayers");
    }
  }
  // The argument may refer to an element of the very list that the removal erases from, or the old
  // superlayer may hold the last reference; the copy covers both.
  const Ref<Layer> keep = layer;
  keep->removeFromSuperlayer();
  // Limited after the removal, which may have shortened this list: adding A again to [A, B, C]
  // passes 3, which becomes 2 and gives [B, C, A].
  index = std::min(index, sublayers_.size());
  sublayers_.insert(sublayers_.begin() + std::ptrdiff_t(index), keep);
  keep->superlayer_ = this;
}

void Layer::removeFromSuperlayer() {
  Layer* parent = superlayer_;
  if (!parent) {
    return;
  }
  // The superlayer's reference may be the last one, and superlayer_ is still written after the
  // erase. shared_from_this needs the layer to be owned by a shared pointer, as make() arranges.
  const Ref<Layer> keep = std::static_pointer_cast<Layer>(shared_from_this());
  std::erase(parent->sublayers_, keep);
  superlayer_ = nullptr;
}

Size Layer::preferredFrameSize() const {
  return bounds_.size;
}

void Layer::drawInContext(GraphicsContext&) {}

void Layer::renderInContext(GraphicsContext& context) {
  render(context, nullptr, nullptr);
}

void Layer::render(GraphicsContext& context,
                   const std::function<void(GraphicsContext&)>& drawContent,
                   const std::function<void(GraphicsContext&)>& drawAbove) {
  // A layer skipped here keeps its needsDisplay_ flag, since the flag is cleared only when drawing
  // goes ahead.
  if (hidden_ || opacity_ <= 0) {
    return;
  }
  needsDisplay_ = false;
  context.saveGraphicsState();
  context.setCompositingOperation(CompositingOperation::SourceOver);
  const bool grouped = opacity_ < 1;
  // Everything up to endTransparencyLayer is collected and faded as one image, so overlapping
  // parts do not show through each other.
  if (grouped) {
    context.beginTransparencyLayer();
  }
  const BezierPath shape = BezierPath::withRoundedRect(bounds_, cornerRadius_, cornerRadius_);
  if (masksToBounds_) {
    shape.addClip(context);
  }
  if (backgroundColor_) {
    context.setFillColor(*backgroundColor_);
    shape.fill(context);
  }
  if (contents_) {
    const Size size{contents_->width() / contentsScale_, contents_->height() / contentsScale_};
    context.drawImage(*contents_, contentsRect(size));
  }
  drawInContext(context);
  if (drawContent) {
    drawContent(context);
  }
  // drawInContext of a subclass may change the list while it is being drawn; the copy keeps the
  // loop and its layers valid.
  const std::vector<Ref<Layer>> sublayers = sublayers_;
  for (const Ref<Layer>& sublayer : sublayers) {
    renderSublayer(context, *sublayer);
  }
  if (drawAbove) {
    drawAbove(context);
  }
  if (borderWidth_ > 0) {
    // A stroke lies centred on its path, so insetting by half the width keeps it inside the
    // bounds. For width 4 and corner radius 10 the path has radius 8, and its outer edge meets the
    // background's radius of 10.
    const double half = borderWidth_ / 2;
    const double radius = std::max(cornerRadius_ - half, 0.0);
    BezierPath border = BezierPath::withRoundedRect(bounds_.inset(half, half), radius, radius);
    border.setLineWidth(borderWidth_);
    context.setStrokeColor(borderColor_);
    border.stroke(context);
  }
  if (grouped) {
    context.endTransparencyLayer(opacity_);
  }
  context.restoreGraphicsState();
}

void Layer::renderSublayer(GraphicsContext& context, Layer& sublayer) {
  if (sublayer.hidden_) {
    return;
  }
  const Rect f = sublayer.frame();
  context.saveGraphicsState();
  context.translate(f.minX(), f.minY());
  if (sublayer.geometryFlipped_) {
    context.flip(f.height());
  }
  // Comes after the flip because the bounds origin is in the sublayer's own coordinates.
  // Unflipped, with frame origin (10, 20) and bounds origin (5, 0), the sublayer's point (5, 0)
  // lands on (10, 20).
  context.translate(-sublayer.bounds_.minX(), -sublayer.bounds_.minY());
  sublayer.render(context, nullptr, nullptr);
  context.restoreGraphicsState();
}

}  // namespace pal
