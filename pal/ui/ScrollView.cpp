/*
 * Turns wheel deltas into a new origin for the clip view and posts a notification when the frame
 * changes.
 */
#include "pal/ui/ScrollView.h"

#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/ViewNotifications.h"

namespace pal {

ScrollView::ScrollView(Rect frame) : View(frame), clip_(std::make_shared<ClipView>(Rect{{}, frame.size})) {
  addSubview(clip_);
}

void ScrollView::scrollWheel(const Event& event) {
  const double scale = event.hasPreciseScrollingDeltas() ? 1 : lineScroll_;
  const double dx = event.scrollingDeltaX() * scale;
  const double dy = event.scrollingDeltaY() * scale;
  if (dx == 0 && dy == 0) {
    return;
  }
  Point origin = clip_->bounds().origin;
  origin.x -= dx;
  // The top is the low y in a flipped clip view and the high y otherwise. Three lines at 10 points
  // each take an origin y of 100 to 70 when flipped, to 130 when not.
  origin.y += clip_->isFlipped() ? -dy : dy;
  clip_->scrollToPoint(origin);
}

void ScrollView::frameDidChange() {
  View::frameDidChange();
  // The lock gives null while no shared pointer owns the view, and then nothing is posted.
  if (auto self = weak_from_this().lock()) {
    NotificationCenter::defaultCenter().post(kViewFrameDidChangeNotification, self);
  }
}

ScrollView* enclosingScrollView(const View& view) {
  for (View* v = view.superview(); v != nullptr; v = v->superview()) {
    if (auto* scroll = dynamic_cast<ScrollView*>(v)) {
      return scroll;
    }
  }
  return nullptr;
}

}  // namespace pal
