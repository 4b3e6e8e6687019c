/*
 * Turns the registry's item tree into one platform menu, then drives its top-level rows through
 * the delegate calls. Building happens once, in menu(), which also hands the rows the context, so
 * a context set on the controller later does not reach them. Submenus are not handled here: an
 * item with children is the delegate of its own.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuController.h"

#include <algorithm>

#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuRegistration.h"

pal::Ref<KVPPlayerMenuController> KVPPlayerMenuController::initWithPlayerContext(
    const pal::Ref<KVPPlayerContext>& context) {
  auto controller = std::make_shared<KVPPlayerMenuController>();
  controller->setPlayerContext(context);
  return controller;
}

const pal::Ref<pal::Menu>& KVPPlayerMenuController::menu() {
  if (menu_) {
    return menu_;
  }
  // The row classes are all in the registry before the first tree is built.
  KVPPlayerMenuRegistration::registerPlayerMenuItemClasses();
  menuItems_ = KVPPlayerMenuItem::rootMenuItems();
  auto menu = pal::Menu::make(kMenuTitle);
  const auto context = playerContext();
  for (const auto& item : menuItems_) {
    // The context goes in before menuItem(), which makes the row and runs menuItemViewDidLoad,
    // where a row may already read it.
    item->setPlayerContext(context);
    menu->addItem(item->menuItem());
    if (auto separator = item->separatorItem()) {
      menu->addItem(separator);
    }
  }
  // shared_from_this needs a controller owned by a shared pointer, as initWithPlayerContext makes
  // it.
  KVPMenuAdditions::setDelegate(menu, shared_from_this());
  menu_ = std::move(menu);
  return menu_;
}

void KVPPlayerMenuController::setHighlightItem(const pal::Ref<pal::MenuItem>& item) {
  if (auto previous = highlightItem_.lock()) {
    updateMenuItem(previous, false);
  }
  highlightItem_ = item;
  updateMenuItem(item, true);
}

void KVPPlayerMenuController::updateMenuItem(const pal::Ref<pal::MenuItem>& item, bool highlighted) {
  if (!item) {
    return;
  }
  if (auto view = std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(*item))) {
    view->updateHighlightState(highlighted);
  }
}

void KVPPlayerMenuController::menuWillOpen(pal::Menu& /*menu*/) {
  // Refreshing comes before measuring because a refresh may refit a row to a new title. Rows of
  // 150 and 212 points then both become 212 x 35.
  for (const auto& item : menuItems_) {
    item->menuItemWillAppear();
  }
  double width = 0;
  for (const auto& item : menuItems_) {
    width = std::max(width, item->menuItemViewFrame().size.width);
  }
  for (const auto& item : menuItems_) {
    item->menuItemView()->setFrame({0, 0, width, kTopLevelRowHeight});
  }
}

void KVPPlayerMenuController::willHighlightItem(pal::Menu& /*menu*/, const pal::Ref<pal::MenuItem>& item) {
  setHighlightItem(item);
}

void KVPPlayerMenuController::menuDidClose(pal::Menu& /*menu*/) {
  if (auto context = playerContext()) {
    context->menuDidClose();
  }
}
