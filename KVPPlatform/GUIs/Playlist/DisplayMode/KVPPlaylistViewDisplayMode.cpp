/*
 * Drives the layout of the playlist band. Two notifications from the container lead to
 * layoutDisplayElements(), which runs the virtual performLayout() under a flag that stops it from
 * re-entering itself.
 */
#include "KVPPlatform/GUIs/Playlist/DisplayMode/KVPPlaylistViewDisplayMode.h"

#include "pal/ui/ViewNotifications.h"

KVPPlaylistViewDisplayMode::KVPPlaylistViewDisplayMode(
    const std::shared_ptr<KVPPlaylistViewDisplayElements>& displayElements,
    const pal::Ref<pal::ScrollView>& container)
    : displayElements_(displayElements), elementsContainer_(container) {
  if (!container) {
    return;
  }
  container->setPostsFrameChangedNotifications(true);
  auto& center = pal::NotificationCenter::defaultCenter();
  // Both callbacks capture a bare this, so the observations must not outlive the mode; their
  // tokens are members for that reason.
  frameObservation_ = center.addObserver(pal::kViewFrameDidChangeNotification, container,
                                         [this](const pal::Notification&) { layoutDisplayElements(); });
  auto clip = std::static_pointer_cast<pal::ClipView>(container->contentView()->shared_from_this());
  scrollObservation_ = center.addObserver(pal::kViewBoundsDidChangeNotification, clip,
                                          [this](const pal::Notification&) { layoutDisplayElements(); });
}

void KVPPlaylistViewDisplayMode::layoutDisplayElements() {
  if (layingOut_) {
    return;
  }
  layingOut_ = true;
  // Clearing the flag in a destructor covers a performLayout() that throws; a flag left set would
  // block later layouts.
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{layingOut_};
  performLayout();
}

void KVPPlaylistViewDisplayMode::performLayout() {
  auto container = elementsContainer();
  if (!container || !container->superview()) {
    return;
  }
  const pal::Rect superFrame = container->superview()->frame();
  const double height = container->frame().size.height;
  // With a superview at y 0 and 552 high and a container 260 high, y becomes 0 + 276 - 130 = 146.
  container->setFrameOrigin({0, superFrame.origin.y + superFrame.size.height / 2 - height / 2});
}
