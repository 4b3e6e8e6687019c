/*
 * Serves right clicks and onward event routing for the scene: the first click borrows the menu
 * controller's menu, and a click that finds no menu falls through to the base track view.
 */
#include "KVPPlatform/GUIs/Player/PlayerMainView/KVPPlayerMainView.h"

#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuController.h"

KVPPlayerMainView::KVPPlayerMainView(pal::Rect frame) : MZRTrackView(frame) {}

pal::Ref<pal::Menu> KVPPlayerMainView::contextMenu() {
  if (!menu()) {
    // Without a controller nothing is stored, so the next click asks again.
    if (const auto controller = menuController()) {
      setMenu(controller->menu());
    }
  }
  return menu();
}

void KVPPlayerMainView::rightMouseDown(const pal::Event& event) {
  if (const auto menu = contextMenu()) {
    pal::Menu::popUpContextMenu(menu, event, this);
    return;
  }
  MZRTrackView::rightMouseDown(event);
}

pal::Responder* KVPPlayerMainView::nextResponder() const {
  if (const auto controller = viewController_.lock()) {
    return controller.get();
  }
  return MZRTrackView::nextResponder();
}
