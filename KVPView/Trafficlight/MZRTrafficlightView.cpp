/*
 * Puts a window's standard buttons into a view and keeps them in step with that window. Entering a
 * window runs installTrafficlight over the bounds, which clears an earlier install, subscribes to
 * window notifications, then builds and places the buttons and adds the hover area. Leaving for no
 * window drops buttons and subscriptions. Hover is pulled, not pushed: enter and exit events only
 * request a redraw, and the buttons can ask mouseInGroup through the callback set in makeButton.
 */
#include "KVPView/Trafficlight/MZRTrafficlightView.h"

#include "pal/ui/Window.h"

MZRTrafficlightView::MZRTrafficlightView(pal::Rect frame) : pal::View(frame) {}

pal::Ref<pal::WindowButton> MZRTrafficlightView::makeButton(pal::WindowButtonKind kind,
                                                            const char* action,
                                                            unsigned styleMask) {
  pal::Ref<pal::WindowButton> button = pal::Window::standardWindowButton(kind, styleMask);
  // The view must be in a window here, which installTrafficlight checks first. The window becomes
  // the target that receives the button's action.
  button->setTarget(window()->shared_from_this());
  button->setAction(action);
  // The view owns the button and the button owns this callback, so a strong capture would form a
  // reference cycle. Once the view is gone, the query answers false.
  const pal::Weak<MZRTrafficlightView> weakSelf = sharedFrom<MZRTrafficlightView>();
  button->setMouseInGroupQuery([weakSelf](const pal::WindowButton& b) {
    const pal::Ref<MZRTrafficlightView> self = weakSelf.lock();
    return self && self->mouseInGroup(b);
  });
  return button;
}

void MZRTrafficlightView::installTrafficlight(pal::Rect area) {
  pal::Window* host = window();
  if (!host) {
    return;
  }
  // A second install (the view moved to another window) must not leave the first one's buttons, hover
  // area or observers behind.
  uninstallTrafficlight();
  // uninstallTrafficlight leaves the hover area in place, so it is taken off here before a new one
  // is made.
  if (buttonArea_) {
    removeTrackingArea(buttonArea_.get());
    buttonArea_.reset();
  }

  // The subscriptions hold the view weakly, so a notification arriving after its end does nothing.
  // They name no sender, which is why each handler checks isAboutMyWindow itself.
  const pal::Weak<MZRTrafficlightView> weakSelf = sharedFrom<MZRTrafficlightView>();
  auto observe = [&](const char* name, void (MZRTrafficlightView::*handler)(const pal::Notification&)) {
    observations_.push_back(pal::NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [weakSelf, handler](const pal::Notification& notification) {
          if (const pal::Ref<MZRTrafficlightView> self = weakSelf.lock()) {
            ((*self).*handler)(notification);
          }
        }));
  };
  observe(pal::kWindowDidResignKeyNotification, &MZRTrafficlightView::windowDidResignKey);
  observe(pal::kWindowDidBecomeKeyNotification, &MZRTrafficlightView::windowDidBecomeKey);
  observe(pal::kWindowWillBeginSheetNotification, &MZRTrafficlightView::windowWillBeginSheet);
  observe(pal::kWindowDidEndSheetNotification, &MZRTrafficlightView::windowDidEndSheet);
  observe(pal::kWindowStandardButtonsDidChangeNotification,
          &MZRTrafficlightView::windowStandardButtonsDidChange);

  // The close button is made for every style, the other two only when their bit is set. A button
  // that isn't made stays null after the uninstall above, and the code below skips it.
  const unsigned mask = host->styleMask();
  closeButton_ = makeButton(pal::WindowButtonKind::Close, "performClose:", mask);
  if (mask & pal::WindowStyleMaskMiniaturizable) {
    minimizeButton_ = makeButton(pal::WindowButtonKind::Miniaturize, "performMiniaturize:", mask);
  }
  if (mask & pal::WindowStyleMaskResizable) {
    zoomButton_ = makeButton(pal::WindowButtonKind::Zoom, "performZoom:", mask);
  }

  // The buttons sit inside the area: close at its left edge, minimise in the middle, zoom at the right.
  auto place = [&](const pal::Ref<pal::WindowButton>& button, double x) {
    if (!button) {
      return;
    }
    const pal::Size size = button->frame().size;
    // Half the spare height centres the button: an area 22 high and a button 16 high give an
    // offset of 3.
    button->setFrameOrigin({x, area.minY() + (area.height() - size.height) / 2});
    addSubview(button);
  };
  // For example, if w were 14 and the area started at 0 with width 60, the buttons would start at
  // 0, 30 - 7 = 23 and 60 - 14 = 46.
  const double w = pal::WindowButton::kSize.width;
  place(closeButton_, area.minX());
  place(minimizeButton_, area.minX() + area.width() / 2 - w / 2);
  place(zoomButton_, area.minX() + area.width() - w);

  // Fresh buttons take over the window's current hidden state; later changes arrive by
  // notification.
  followHiddenButtons();

  buttonArea_ = pal::TrackingArea::make(area, pal::TrackingMouseEnteredAndExited | pal::TrackingActiveAlways,
                                        sharedFrom<MZRTrafficlightView>());
  addTrackingArea(buttonArea_);
}

void MZRTrafficlightView::uninstallTrafficlight() {
  observations_.clear();
  // The list holds pointers to the fields because reset must empty the fields themselves; a list
  // of references by value would only empty copies.
  for (pal::Ref<pal::WindowButton>* button : {&closeButton_, &minimizeButton_, &zoomButton_}) {
    if (*button) {
      (*button)->removeFromSuperview();
      button->reset();
    }
  }
}

void MZRTrafficlightView::updateTrafficlight() {
  for (const pal::Ref<pal::WindowButton>& button : {closeButton_, minimizeButton_, zoomButton_}) {
    if (button) {
      button->setNeedsDisplay(true);
    }
  }
}

bool MZRTrafficlightView::mouseInGroup(const pal::WindowButton& /*button*/) const {
  const pal::Window* host = window();
  if (!host || !buttonArea_) {
    return false;
  }
  const std::optional<pal::Point> location = host->mouseLocationOutsideOfEventStream();
  if (!location) {
    return false;
  }
  // A null source view means window coordinates, so the mouse location is brought into this view's
  // space, the one the hover area was given in.
  return buttonArea_->rect().containsMouse(convertPointFromView(*location, nullptr), isFlipped());
}

void MZRTrafficlightView::mouseEntered(const pal::Event& event) {
  // Events from other tracking areas are ignored.
  if (buttonArea_ && event.trackingArea() == buttonArea_) {
    updateTrafficlight();
  }
}

void MZRTrafficlightView::mouseExited(const pal::Event& event) {
  if (buttonArea_ && event.trackingArea() == buttonArea_) {
    updateTrafficlight();
  }
}

void MZRTrafficlightView::viewWillMoveToWindow(pal::Window* newWindow) {
  pal::View::viewWillMoveToWindow(newWindow);
  // A move straight to another window skips this; the install in viewDidMoveToWindow then clears
  // the old state.
  if (!newWindow) {
    uninstallTrafficlight();
  }
}

void MZRTrafficlightView::viewDidMoveToWindow() {
  pal::View::viewDidMoveToWindow();
  if (window()) {
    installTrafficlight(bounds());
  }
}

bool MZRTrafficlightView::isAboutMyWindow(const pal::Notification& notification) const {
  const pal::Window* host = window();
  // The cast makes both sides pointers to the pal::Object base, so this compares identity.
  return host && notification.object.get() == static_cast<const pal::Object*>(host);
}

void MZRTrafficlightView::windowWillBeginSheet(const pal::Notification& notification) {
  if (isAboutMyWindow(notification) && closeButton_) {
    closeButton_->setEnabled(false);
  }
}

void MZRTrafficlightView::windowDidEndSheet(const pal::Notification& notification) {
  // Back to what the window's style allows: a window that cannot close keeps its button disabled.
  if (isAboutMyWindow(notification) && closeButton_) {
    closeButton_->setEnabled((window()->styleMask() & pal::WindowStyleMaskClosable) != 0);
  }
}

void MZRTrafficlightView::windowDidResignKey(const pal::Notification& notification) {
  if (isAboutMyWindow(notification)) {
    updateTrafficlight();
  }
}

void MZRTrafficlightView::windowStandardButtonsDidChange(const pal::Notification& notification) {
  if (isAboutMyWindow(notification)) {
    followHiddenButtons();
  }
}

void MZRTrafficlightView::followHiddenButtons() {
  const pal::Window* host = window();
  if (!host) {
    return;
  }
  for (const pal::Ref<pal::WindowButton>& button : {closeButton_, minimizeButton_, zoomButton_}) {
    if (button) {
      // A hidden button remains a subview at its place, so the others don't shift.
      button->setHidden(host->isStandardButtonHidden(button->kind()));
    }
  }
}

void MZRTrafficlightView::windowDidBecomeKey(const pal::Notification& notification) {
  if (isAboutMyWindow(notification)) {
    updateTrafficlight();
  }
}
