#include "KVPPlatform/GUIs/Controls/KVPPlayerSettingWindow.h"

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
    const pal::Rect current = screenFrame();
    setFrame({current.origin, view->frame().size}, true, true);
  }
  contentViewController_ = controller;
  setContentView(view);
}
