#pragma once
// NSView(Additionals): small geometry helpers (centring in the superview, replacing one component of the
// frame, rounded corners), an object kept with the view, and whether the mouse is over the view now.
// Main thread only.

#include "pal/foundation/Value.h"
#include "pal/ui/View.h"

namespace Additionals {

// The name under which associatedObject is kept with the view.
inline constexpr const char* kAssociatedObjectKey = "MZRViewAssociatedObject";

// Makes the view layer-backed with the corner radius, clipping to the bounds.
void setCornerRadius(pal::View& view, double radius);
// Centres the frame in the superview's bounds size (the bounds origin is not added) and keeps it centred
// through the margins of the autoresizing mask. Nothing without a superview.
void center(pal::View& view);
// As center on one axis, leaving the autoresizing mask alone.
void centerX(pal::View& view);
void centerY(pal::View& view);

void setFrameX(pal::View& view, double x);
void setFrameY(pal::View& view, double y);
void setFrameWidth(pal::View& view, double width);
void setFrameHeight(pal::View& view, double height);

// Any value kept (owned) with the view; a null value clears it.
pal::Value associatedObject(const pal::View& view);
void setAssociatedObject(const pal::View& view, pal::Value value);

// Whether the window's last mouse location lies in the view's bounds (minimum edges inside, maximum edges
// outside); false outside a window or when the mouse has left it.
bool mouseInView(const pal::View& view);

}  // namespace Additionals
