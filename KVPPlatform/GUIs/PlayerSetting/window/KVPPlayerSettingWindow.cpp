/*
 * Swaps the window's content controller, resizing the window only when it replaces an earlier one.
 */
#include "KVPPlatform/GUIs/PlayerSetting/window/KVPPlayerSettingWindow.h"

pal::Ref<KVPPlayerSettingWindow> KVPPlayerSettingWindow::make(pal::Size contentSize) {
  return std::make_shared<KVPPlayerSettingWindow>(PrivateTag{}, contentSize);
}

void KVPPlayerSettingWindow::setContentViewController(const pal::Ref<pal::ViewController>& controller) {
  if (!controller || controller == contentViewController_) {
    return;
  }
  const pal::Ref<pal::View>& view = controller->view();
  // The first controller leaves the frame alone; later ones keep the origin and take the new
  // view's size.
  if (contentViewController_) {
    const pal::Rect current = screenFrame();
    setFrame({current.origin, view->frame().size}, true, true);
  }
  contentViewController_ = controller;
  setContentView(view);
}
