/*
 * Draws a view tree by recursion: drawView clips to the view and draws its own content, then
 * drawSubviews moves into each child's coordinates and calls drawView again. The dirty rect is
 * converted at each level along with the context, so both are in the same view's bounds
 * coordinates. Saved and restored graphics states keep one view's clip and transform from reaching
 * its siblings.
 */
#include "pal/ui/ViewRenderer.h"

namespace pal {

void ViewRenderer::enterSubview(const View& subview, GraphicsContext& context) {
  const Rect frame = subview.frame();
  const bool parentFlipped = subview.superview() && subview.superview()->isFlipped();
  context.translate(frame.minX(), frame.minY());
  // Within the frame the parent's orientation holds; turn it when the subview's differs.
  if (parentFlipped != subview.isFlipped()) {
    context.flip(frame.height());
  }
  // The last transform applies first to a point. With frame origin (10, 20), bounds origin (0,
  // 50), scale 2 and equal orientation, the view's (5, 60) becomes (5, 10), then (10, 20), and
  // lands at (20, 40) in the parent.
  context.scale(subview.boundsScaleX(), subview.boundsScaleY());
  context.translate(-subview.bounds().minX(), -subview.bounds().minY());
}

void ViewRenderer::drawView(View& view, GraphicsContext& context, Rect dirty) {
  if (view.isHidden()) {
    return;
  }
  dirty = dirty.intersection(view.bounds());
  if (dirty.isEmpty()) {
    return;
  }
  context.saveGraphicsState();
  context.clipToRect(view.bounds());
  if (const Ref<Layer> layer = view.layer()) {
    if (layer->bounds() != view.bounds()) {
      layer->setBounds(view.bounds());
    }
    // The layer's properties are set before it draws them.
    if (!view.hostsLayer() && view.wantsUpdateLayer()) {
      view.updateLayer();
    }
    layer->render(
        context, [&](GraphicsContext& c) { drawOwnContent(view, c, dirty); },
        [&](GraphicsContext& c) { drawSubviews(view, c, dirty); });
  } else {
    drawOwnContent(view, context, dirty);
    drawSubviews(view, context, dirty);
  }
  context.restoreGraphicsState();
}

void ViewRenderer::drawOwnContent(View& view, GraphicsContext& context, Rect dirty) {
  // A hosted layer brings its own content, so neither updateLayer nor drawRect runs; the subviews
  // are still drawn.
  if (view.hostsLayer()) {
    return;
  }
  if (view.layer() && view.wantsUpdateLayer()) {
    return;  // updateLayer ran before the layer drew
  }
  context.saveGraphicsState();
  GraphicsContext::CurrentScope scope(context);
  view.drawRect(dirty);
  context.restoreGraphicsState();
}

void ViewRenderer::drawSubviews(View& view, GraphicsContext& context, Rect dirty) {
  // A copy: drawing code may change the tree.
  const std::vector<Ref<View>> subviews = view.subviews();
  for (const Ref<View>& subview : subviews) {
    // Frame and dirty are both in the parent's coordinates here; drawView needs the rect in the
    // child's, hence the conversion below.
    if (subview->isHidden() || !subview->frame().intersects(dirty)) {
      continue;
    }
    const Rect childDirty = subview->convertRectFromView(dirty, &view);
    context.saveGraphicsState();
    enterSubview(*subview, context);
    drawView(*subview, context, childDirty);
    context.restoreGraphicsState();
  }
}

Ref<Image> ViewRenderer::imageOfView(View& view, Rect rect, double scale) {
  rect = rect.standardized();
  if (rect.isEmpty()) {
    return nullptr;
  }
  auto context = GraphicsContext::makeBitmap(rect.size, scale);
  // The bitmap context is unflipped with its origin at the bottom-left of the rect.
  if (view.isFlipped()) {
    context->flip(rect.height());
  }
  // Brings the rect's corner to the bitmap's origin: a rect at (20, 30) shifts everything by (-20,
  // -30). Parts of the rect outside the view's bounds stay undrawn, as drawView clips to them.
  context->translate(-rect.minX(), -rect.minY());
  drawView(view, *context, rect);
  return context->makeImage();
}

void ViewRenderer::clearNeedsDisplay(View& view) {
  view.setNeedsDisplay(false);
  // Hidden subviews are cleared too, although drawView skips them.
  for (const Ref<View>& subview : view.subviews()) {
    clearNeedsDisplay(*subview);
  }
}

}  // namespace pal
