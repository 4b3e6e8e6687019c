#include "KVPPlatform/GUIs/Playlist/Control/KVPPlaylistContainerView.h"

#include "pal/ui/Window.h"

pal::View* KVPPlaylistContainerView::hitTest(pal::Point pointInSuperview) {
  auto inner = innerScrollView();
  const pal::Window* window = this->window();
  if (inner && window && superview() && inner->superview() && window->currentEvent() &&
      window->currentEvent()->type() == pal::EventType::ScrollWheel) {
    const pal::Point point = superview()->convertPointToView(pointInSuperview, nullptr);
    const pal::Rect innerFrame = inner->superview()->convertRectToView(inner->frame(), nullptr);
    if (innerFrame.containsPoint(point)) {
      return this;
    }
  }
  return pal::ScrollView::hitTest(pointInSuperview);
}

void KVPPlaylistContainerView::scrollWheel(const pal::Event& event) {
  auto inner = innerScrollView();
  if (!inner) {
    pal::ScrollView::scrollWheel(event);
    return;
  }
  bool toInner = false;
  if (event.scrollingDeltaX() < 0) {
    // Towards later entries: the band first, the grid once the band is at its end.
    const pal::View* document = documentView();
    toInner = document && documentVisibleRect().maxX() >= document->bounds().maxX();
  } else {
    // Back: the grid first, the band once the grid is at its start.
    toInner = inner->documentVisibleRect().origin.x > 0;
  }
  if (toInner) {
    inner->scrollWheel(event);
  } else {
    pal::ScrollView::scrollWheel(event);
  }
}
