#pragma once
// pal::ViewRenderer: draws a view tree into a GraphicsContext in one pass: each visible view's layer
// (when it has one) and drawRect, then its subviews, each clipped to its frame and placed in its
// coordinates (flipped or not, with its bounds origin and scale). Hidden views and their subtrees are
// left out.

#include "pal/ui/GraphicsContext.h"
#include "pal/ui/View.h"

namespace pal {

class ViewRenderer {
 public:
  // The context's user space must be the view's bounds coordinates; dirty (in them) limits what is drawn.
  static void drawView(View& view, GraphicsContext& context, Rect dirty);
  // Sets up a bitmap of rect (in the view's bounds) at scale and draws the view and its subviews into it.
  static Ref<Image> imageOfView(View& view, Rect rect, double scale);
  // Moves the context's user space from the superview's bounds coordinates into the view's.
  static void enterSubview(const View& subview, GraphicsContext& context);
  // Clears the needs-display marks of the view and its subtree.
  static void clearNeedsDisplay(View& view);

 private:
  static void drawOwnContent(View& view, GraphicsContext& context, Rect dirty);
  static void drawSubviews(View& view, GraphicsContext& context, Rect dirty);
};

}  // namespace pal
