/*
 * Places, drags and remembers the floating bar. The anchor, the bar's centre as fractions of the
 * window, is the lasting state; origins are derived from it and clamped, so a resize keeps the
 * relative place. Only a drag works the other way, from a clamped origin back to the anchor.
 * Window notices are turned into mouse events, so that hover states are refreshed without a real
 * mouse move.
 */
#include "KVPPlatform/GUIs/Player/PlayerControl/KVPPlayerControlFieldView.h"

#include <algorithm>

#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPEngine/PreferenceStorage/KVPPreferenceKeys.h"
#include "pal/ui/Window.h"

namespace {

constexpr double kDefaultPadding = 20;
// The bar's bottom edge above the window's bottom edge when no anchor was stored.
constexpr double kDefaultBottomOffset = 100;

}  // namespace

KVPPlayerControlFieldView::KVPPlayerControlFieldView(pal::Rect frame)
    : MZRTrackingObjectContainer(frame, MZRTrackingObjectContainer::defaultTrackingOptions()) {
  setTrackingOptions(35);
  // The tokens end the observations when the view goes, so the captured pointer never outlives it.
  auto& center = pal::NotificationCenter::defaultCenter();
  // No sender is given, so notices from every window arrive; isOwnWindow sorts them out in the
  // handlers.
  resizeObservation_ = center.addObserver(kWindowDidResizeNotification, nullptr,
                                          [this](const pal::Notification& note) { windowDidResize(note); });
  resignKeyObservation_ =
      center.addObserver(pal::kWindowDidResignKeyNotification, nullptr,
                         [this](const pal::Notification& note) { windowDidResignKey(note); });
}

pal::EdgeInsets KVPPlayerControlFieldView::padding() {
  if (padding_ == pal::EdgeInsets{}) {
    padding_ = {kDefaultPadding, kDefaultPadding, kDefaultPadding, kDefaultPadding};
  }
  return padding_;
}

pal::Rect KVPPlayerControlFieldView::windowFrame() const {
  const pal::Window* own = window();
  return own ? own->frame() : pal::Rect{};
}

// In a 1000 x 600 window, a 400 x 60 bar with padding 20 may have x from 20 to 580 and y from 20
// to 520, so (700, -5) becomes (580, 20). In a window 300 wide the upper bound is -120, and the
// outer max gives 20.
pal::Point KVPPlayerControlFieldView::validOriginPoint(pal::Point origin) {
  const pal::Rect window = windowFrame();
  const pal::Rect own = frame();
  const pal::EdgeInsets margin = padding();
  const double x =
      std::max(std::min(origin.x, window.size.width - own.size.width - margin.right), margin.left);
  const double y =
      std::max(std::min(origin.y, window.size.height - own.size.height - margin.top), margin.bottom);
  return {x, y};
}

// With a 1000 x 600 window, a 400 x 60 bar and the anchor (0.5, 0.25), the centre is (500, 150)
// and the origin (300, 120).
pal::Point KVPPlayerControlFieldView::originFromAnchor() const {
  const pal::Rect window = windowFrame();
  const pal::Rect own = frame();
  return {window.size.width * anchorPoint_.x - own.size.width * 0.5,
          window.size.height * anchorPoint_.y - own.size.height * 0.5};
}

void KVPPlayerControlFieldView::setFrameOrigin(pal::Point /*origin*/) {
  setOriginDirectly(validOriginPoint(originFromAnchor()));
}

void KVPPlayerControlFieldView::setFrame(pal::Rect frame) {
  MZRTrackingObjectContainer::setFrame(frame);
  if (layout_) {
    layout_->needLayoutWithFrame(windowFrame());
  }
  // Placement comes last because it reads the bar's size, which must be the final one. The origin
  // passed here has no effect.
  setFrameOrigin(this->frame().origin);
}

void KVPPlayerControlFieldView::draggedViewWithDeltaX(double deltaX, double deltaY) {
  const pal::Rect own = frame();
  // Minus, since deltaY grows downwards while the origin's y grows upwards: a deltaY of 10 lowers
  // the bar by 10 points.
  updateDragPoint({own.origin.x + deltaX, own.origin.y - deltaY});
}

void KVPPlayerControlFieldView::updateDragPoint(pal::Point proposedOrigin) {
  const pal::Point origin = validOriginPoint(proposedOrigin);
  const pal::Rect window = windowFrame();
  const pal::Size size = frame().size;
  // Without a window the size is zero; the anchor then stays as it was instead of being divided by
  // zero.
  if (window.size.width > 0 && window.size.height > 0) {
    // Taken from the clamped origin, so dragging past an edge stores no unreachable centre. For a
    // 400 x 60 bar at (580, 20) in a 1000 x 600 window, x is (580 + 200) / 1000 = 0.78, which
    // leads back to the origin 580.
    anchorPoint_ = {(origin.x + size.width * 0.5) / window.size.width,
                    (origin.y + size.height * 0.5) / window.size.height};
  }
  setOriginDirectly(origin);
}

void KVPPlayerControlFieldView::viewDidMoveToWindow() {
  MZRTrackingObjectContainer::viewDidMoveToWindow();
  auto storage = KVPPStorageManager::shared();
  // The window is already gone here, but the anchor holds fractions and can be saved without it.
  if (!window()) {
    storage->setPreferenceValue(anchorPoint_.toString(), KVPPreferencePlayerControlViewOrigin);
    return;
  }
  const pal::Rect windowRect = windowFrame();
  if (layout_) {
    layout_->needLayoutWithFrame(windowRect);
  }
  const pal::Value stored = storage->preferenceValueForKey(KVPPreferencePlayerControlViewOrigin);
  const std::string* text = stored.asString();
  if (!text || text->empty()) {
    const double height = windowRect.size.height;
    // For a bar 60 high in a window 600 high this is (30 + 100) / 600, about 0.217, which puts the
    // bottom edge at 100. A window without height falls back to the middle.
    anchorPoint_ = {0.5, height > 0 ? (frame().size.height * 0.5 + kDefaultBottomOffset) / height : 0.5};
  } else {
    anchorPoint_ = pal::Point::fromString(*text);
  }
  // Clamped again, because the anchor may have been stored for a window or bar of another size.
  setOriginDirectly(validOriginPoint(originFromAnchor()));
}

void KVPPlayerControlFieldView::mouseDown(const pal::Event& event) {
  lastDragLocation_ = event.locationInWindow();
  MZRTrackingObjectContainer::mouseDown(event);
}

void KVPPlayerControlFieldView::mouseDragged(const pal::Event& event) {
  MZRTrackingObjectContainer::mouseDragged(event);
  const pal::Point location = event.locationInWindow();
  // With no earlier press or drag recorded the delta is zero, so the bar does not jump.
  const pal::Point last = lastDragLocation_.value_or(location);
  lastDragLocation_ = location;
  // The window's y axis grows upwards; a drag's vertical delta grows downwards.
  draggedViewWithDeltaX(location.x - last.x, last.y - location.y);
}

bool KVPPlayerControlFieldView::isOwnWindow(const pal::Notification& notification) const {
  return notification.object && window() && notification.object.get() == window();
}

pal::Event KVPPlayerControlFieldView::currentMouseEvent(pal::EventType type) const {
  const pal::Window* own = window();
  const auto location = own ? own->mouseLocationOutsideOfEventStream() : std::nullopt;
  // Far outside the window when the mouse has left it: no button lies under it.
  pal::Event event = pal::Event::mouseEvent(type, location.value_or(pal::Point{-1e9, -1e9}), 0, 0);
  event.setWindow(window());
  return event;
}

void KVPPlayerControlFieldView::windowDidResize(const pal::Notification& notification) {
  if (isOwnWindow(notification)) {
    mouseMoved(currentMouseEvent(pal::EventType::MouseMoved));
  }
}

void KVPPlayerControlFieldView::windowDidResignKey(const pal::Notification& notification) {
  if (isOwnWindow(notification)) {
    mouseExited(currentMouseEvent(pal::EventType::MouseExited));
  }
}

// The chain runs from the bar to its controller and from there to the bar's superview; once the
// controller has gone, the base's answer is used.
pal::Responder* KVPPlayerControlFieldView::nextResponder() const {
  if (auto controller = controllerResponder_.lock()) {
    return controller.get();
  }
  return MZRTrackingObjectContainer::nextResponder();
}
