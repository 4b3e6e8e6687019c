/*
 * Small helpers that change a view's frame, round its corners, attach a value to it and test
 * whether the mouse is over it. The centring functions measure against the superview's bounds and
 * leave a view without a superview alone. The setFrame functions share changeFrame, and centerX
 * and centerY go through them.
 */
#include "KVPView/Category/ViewAdditionals.h"

#include "pal/runtime/AssociatedObjects.h"
#include "pal/ui/Window.h"

namespace Additionals {

// The layer is requested before it is read, and nothing more happens if the view still has none.
// Masking clips the content to the rounded corners and stays on for a radius of 0 too.
void setCornerRadius(pal::View& view, double radius) {
  view.setWantsLayer(true);
  if (const pal::Ref<pal::Layer>& layer = view.layer()) {
    layer->setCornerRadius(radius);
    layer->setMasksToBounds(true);
  }
}

void center(pal::View& view) {
  const pal::View* superview = view.superview();
  if (!superview) {
    return;
  }
  pal::Rect frame = view.frame();
  const pal::Size outer = superview->bounds().size;
  frame.origin = {(outer.width - frame.width()) / 2, (outer.height - frame.height()) / 2};
  // Four flexible margins share out later size changes of the superview, so the view stays
  // centred; centerX and centerY leave the mask as it is.
  view.setAutoresizingMask(pal::ViewMinXMargin | pal::ViewMaxXMargin | pal::ViewMinYMargin |
                           pal::ViewMaxYMargin);
  view.setFrame(frame);
}

void centerX(pal::View& view) {
  if (const pal::View* superview = view.superview()) {
    setFrameX(view, (superview->bounds().width() - view.frame().width()) / 2);
  }
}

void centerY(pal::View& view) {
  if (const pal::View* superview = view.superview()) {
    setFrameY(view, (superview->bounds().height() - view.frame().height()) / 2);
  }
}

namespace {

// Reads the frame, lets the change edit one value and writes it back whole, so the other three
// values are kept.
template <class Change>
void changeFrame(pal::View& view, Change change) {
  pal::Rect frame = view.frame();
  change(frame);
  view.setFrame(frame);
}

}  // namespace

void setFrameX(pal::View& view, double x) {
  changeFrame(view, [x](pal::Rect& f) { f.origin.x = x; });
}

void setFrameY(pal::View& view, double y) {
  changeFrame(view, [y](pal::Rect& f) { f.origin.y = y; });
}

void setFrameWidth(pal::View& view, double width) {
  changeFrame(view, [width](pal::Rect& f) { f.size.width = width; });
}

void setFrameHeight(pal::View& view, double height) {
  changeFrame(view, [height](pal::Rect& f) { f.size.height = height; });
}

pal::Value associatedObject(const pal::View& view) {
  return pal::runtime::associatedObject(view, kAssociatedObjectKey);
}

void setAssociatedObject(const pal::View& view, pal::Value value) {
  pal::runtime::setAssociatedObject(view, kAssociatedObjectKey, std::move(value));
}

bool mouseInView(const pal::View& view) {
  const pal::Window* window = view.window();
  if (!window) {
    return false;
  }
  const std::optional<pal::Point> location = window->mouseLocationOutsideOfEventStream();
  if (!location) {
    return false;
  }
  // The location is in window coordinates, which the null source view stands for.
  const pal::Point p = view.convertPointFromView(*location, nullptr);
  const pal::Rect b = view.bounds();
  // The far edges are excluded, so a point on the border of two adjoining views counts for one of
  // them: with bounds from 0 to 10, 0 is inside and 10 is not.
  return p.x >= b.minX() && p.x < b.maxX() && p.y >= b.minY() && p.y < b.maxY();
}

}  // namespace Additionals
