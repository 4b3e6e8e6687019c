/*
 * Keeps a window's place on the screen and passes it to the desktop host when the window is shown.
 * setFrame, center and showCenteredOverWindow record an origin and mark the window as placed;
 * makeKeyAndOrderFront then hands that origin to the host, if there is one. While the window is on
 * screen the host's answer takes precedence over the recorded origin.
 */
#include "KVPPlatform/GUIs/Common/KVPScreenWindow.h"

#include <algorithm>
#include <optional>

#include "KVPPlatform/GUIs/Common/KVPDesktop.h"
#include "KVPPlatform/GUIs/Common/WindowTop.h"
#include "pal/ui/Event.h"
#include "pal/ui/WindowHost.h"

pal::Ref<KVPScreenWindow> KVPScreenWindow::make(pal::Size contentSize) {
  auto window = std::make_shared<KVPScreenWindow>(PrivateTag{}, contentSize);
  window->setContentView(std::make_shared<pal::View>(pal::Rect(pal::Point{}, contentSize)));
  return window;
}

pal::Rect KVPScreenWindow::mainScreenVisibleFrame() {
  return KVPDesktop::current()->mainScreenVisibleFrame();
}

void KVPScreenWindow::setStandardButtonsHidden(bool zoomHidden, bool miniaturizeHidden) {
  zoomButtonHidden_ = zoomHidden;
  miniaturizeButtonHidden_ = miniaturizeHidden;
}

pal::Rect KVPScreenWindow::screenFrame() const {
  if (pal::WindowHost* host = pal::Window::host(); host && isOnScreen()) {
    // The user may have moved it: the frame stands on the content's bottom-left corner.
    if (const std::optional<pal::Rect> content = host->contentFrameOnScreen(*this)) {
      // With y pointing up, title bar and toolbar lie above the content, so content and frame
      // share this corner and just the size differs.
      return pal::Rect(content->origin, frame().size);
    }
  }
  return pal::Rect(origin_, frame().size);
}

void KVPScreenWindow::setFrame(pal::Rect frame, bool display, bool animate) {
  double decoration = decorationHeight();
  origin_ = frame.origin;
  placed_ = true;
  // With decorations 28 high, a frame height of 300 leaves 272 for the content; a height of 20
  // gives 0 rather than a negative size.
  setContentSize(pal::Size{std::max(0.0, frame.size.width), std::max(0.0, frame.size.height - decoration)});
  lastAnimated_ = animate;
  if (display) {
    this->display();
  }
}

void KVPScreenWindow::center() {
  pal::Rect screen = mainScreenVisibleFrame();
  pal::Size size = frame().size;
  // A 400 by 300 window in a visible frame of 1440 by 900 at (0, 30) lands at (520, 330).
  origin_ = pal::Point{screen.minX() + (screen.width() - size.width) * 0.5,
                       screen.minY() + (screen.height() - size.height) * 0.5};
  placed_ = true;
}

void KVPScreenWindow::makeKeyAndOrderFront() {
  // Read before the next lines, which themselves make isOnScreen() true. A minimised window counts
  // as off screen, so bringing it back also puts it at the recorded origin.
  const bool wasOnScreen = isOnScreen();
  deminiaturize();
  orderedIn_ = true;
  orderFront();
  // A window coming on screen opens where the program put it; one already shown stays where the user has it.
  if (pal::WindowHost* host = pal::Window::host(); host && placed_ && !wasOnScreen) {
    host->frameOriginChanged(*this, origin_);
  }
}

void KVPScreenWindow::keyDown(const pal::Event& event) {
  if (event.keyCode() == kEscapeKeyCode && WindowTop::isFullScreen(*this)) {
    WindowTop::toggleFullScreen(*this, nullptr);
    return;
  }
  pal::Window::keyDown(event);
}

bool KVPScreenWindow::performAction(std::string_view action, pal::Control& sender) {
  // Handled here so that this class's close() runs, which clears orderedIn_ before performClose().
  if (action == "performClose:") {
    close();
    return true;
  }
  return pal::Window::performAction(action, sender);
}

void KVPScreenWindow::showCenteredOverWindow(const KVPScreenWindow* reference) {
  if (!isOnScreen()) {
    if (reference && reference->isOnScreen()) {
      pal::Rect over = reference->screenFrame();
      pal::Size size = frame().size;
      // Over a reference at (100, 200) sized 800 by 600, a 400 by 300 window gets the origin (300,
      // 350).
      origin_ = pal::Point{over.minX() + (over.width() - size.width) * 0.5,
                           over.minY() + (over.height() - size.height) * 0.5};
      placed_ = true;
    } else {
      center();
    }
  }
  makeKeyAndOrderFront();
}
