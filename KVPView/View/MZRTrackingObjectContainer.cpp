/*
 * Sends each mouse event down the view tree and tells the tracking objects in it whether the
 * pointer is over them. Enter, move and exit share one path, dispatchMouseEvent, which looks at
 * the event's location and not at its kind. Earlier answers are not remembered, so an object can
 * hear the same one many times in a row.
 */
#include "KVPView/View/MZRTrackingObjectContainer.h"

#include "KVPView/View/MZRTrackingObject.h"

MZRTrackingObjectContainer::MZRTrackingObjectContainer(pal::Rect frame)
    : MZRTrackingObjectContainer(frame, defaultTrackingOptions()) {}

MZRTrackingObjectContainer::MZRTrackingObjectContainer(pal::Rect frame, unsigned trackingOptions)
    : pal::View(frame), trackingOptions_(trackingOptions) {}

void MZRTrackingObjectContainer::updateTrackingAreas() {
  pal::View::updateTrackingAreas();
  // The old area goes first, so repeated calls leave one area, made from the current bounds.
  if (trackingArea_) {
    removeTrackingArea(trackingArea_.get());
    trackingArea_.reset();
  }
  trackingArea_ = pal::TrackingArea::make(bounds(), trackingOptions_, sharedFrom<pal::Responder>());
  addTrackingArea(trackingArea_);
}

void MZRTrackingObjectContainer::dispatchMouseEvent(const pal::Event& event, pal::View* view) {
  if (view == nullptr) {
    return;
  }
  const pal::Point point = view->convertPointFromView(event.locationInWindow(), nullptr);
  // A copy: a tracking object may change the tree while it hears of the mouse.
  const auto subviews = view->subviews();
  for (const auto& sub : subviews) {
    if (!sub->subviews().empty()) {
      dispatchMouseEvent(event, sub.get());
    }
    auto* object = dynamic_cast<MZRTrackingObject*>(sub.get());
    if (object == nullptr) {
      continue;
    }
    // Both sides of the test are in view's coordinates, the space point was converted to.
    const pal::Rect visible = sub->convertRectToView(sub->visibleRect(), view);
    if (visible.containsPoint(point)) {
      object->mouseHovered(event);
    } else {
      object->mouseUnhoverd(event);
    }
  }
}

void MZRTrackingObjectContainer::mouseEntered(const pal::Event& event) {
  dispatchMouseEvent(event, this);
}

void MZRTrackingObjectContainer::mouseExited(const pal::Event& event) {
  dispatchMouseEvent(event, this);
}

void MZRTrackingObjectContainer::mouseMoved(const pal::Event& event) {
  dispatchMouseEvent(event, this);
}
