/*
 * Tracks the pointer over one table row and paints a highlight behind the row's content. The mouse
 * handlers all go through setHovered, and a change there requests the redraw in which drawRect
 * fills the row.
 */
#include "KVPView/Navigation/MZRNavigationListItemRowView.h"

#include "pal/ui/GraphicsContext.h"

void MZRNavigationListItemRowView::setHovered(bool hovered) {
  if (hovered == hovered_) {
    return;
  }
  hovered_ = hovered;
  setNeedsDisplay(true);
}

void MZRNavigationListItemRowView::updateTrackingAreas() {
  if (trackingArea_) {
    removeTrackingArea(trackingArea_.get());
    trackingArea_.reset();
  }
  if (hoverBackgroundColor_) {
    trackingArea_ = pal::TrackingArea::make(
        bounds(),
        pal::TrackingMouseEnteredAndExited | pal::TrackingMouseMoved | pal::TrackingActiveInKeyWindow,
        std::static_pointer_cast<pal::Responder>(shared_from_this()));
    addTrackingArea(trackingArea_);
  }
}

void MZRNavigationListItemRowView::viewWillMoveToWindow(pal::Window* newWindow) {
  pal::TableRowView::viewWillMoveToWindow(newWindow);
  // A row leaving its window may get no exit event; without this a reused row could come back
  // highlighted.
  if (!newWindow) {
    setHovered(false);
  }
}

void MZRNavigationListItemRowView::mouseEntered(const pal::Event& /*event*/) {
  setHovered(true);
}

void MZRNavigationListItemRowView::mouseExited(const pal::Event& /*event*/) {
  setHovered(false);
}

void MZRNavigationListItemRowView::mouseMoved(const pal::Event& /*event*/) {
  // Covers a pointer already inside when the area was made; repeated moves cost no redraw, as
  // setHovered returns early.
  setHovered(true);
}

void MZRNavigationListItemRowView::drawRect(pal::Rect dirtyRect) {
  if (hovered_ && hoverBackgroundColor_) {
    if (pal::GraphicsContext* context = pal::GraphicsContext::current()) {
      context->setFillColor(*hoverBackgroundColor_);
      // Filled before the base class draws, so that its drawing lands on top.
      context->fillRect(bounds());
    }
  }
  pal::TableRowView::drawRect(dirtyRect);
}
