/*
 * Shows one controller's view at a time in the panel and attaches the panel to a parent window
 * through the window host.
 */
#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingWindow.h"

#include "pal/ui/WindowHost.h"

pal::Ref<KVPPlayerSettingWindow> KVPPlayerSettingWindow::make(pal::Size contentSize) {
  auto window = std::make_shared<KVPPlayerSettingWindow>(PrivateTag{}, contentSize);
  // No title bar to see: the content takes the whole frame.
  window->setStyleMask(pal::WindowStyleMaskTitled | pal::WindowStyleMaskFullSizeContentView);
  return window;
}

void KVPPlayerSettingWindow::setContentViewController(const pal::Ref<pal::ViewController>& controller) {
  if (!controller || controller == contentViewController_) {
    return;
  }
  const pal::Ref<pal::View>& view = controller->view();
  if (contentViewController_) {
    // The frame changes before the content is swapped. Only the size differs: a panel at (100, 50)
    // going from 230 x 300 to 230 x 180 stays at (100, 50).
    const pal::Rect current = screenFrame();
    setFrame({current.origin, view->frame().size}, true, true);
  }
  contentViewController_ = controller;
  setContentView(view);
}

void KVPPlayerSettingWindow::setParentWindow(const pal::Ref<pal::Window>& parent,
                                             std::function<pal::Point()> anchor) {
  // Read before the field is overwritten, so that passing null to a panel without a parent asks
  // the host for nothing.
  const pal::Ref<pal::Window> previous = parentWindow_.lock();
  parentWindow_ = parent;
  pal::WindowHost* host = pal::Window::host();
  if (!host) {
    return;
  }
  if (parent) {
    host->addChildWindow(
        *parent, *this, anchor ? std::move(anchor) : [] { return pal::Point{}; });
  } else if (previous) {
    host->removeChildWindow(*this);
  }
}
