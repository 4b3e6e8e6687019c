/*
 * Gives each menu entry its platform item, row view and submenu, made lazily and linked to one
 * another. Asking a top-level entry for menuItem() builds everything below it, since subMenu()
 * asks each child for its own item. The children must therefore be set before that first call.
 * Opening a menu later runs menuItemViewDidLoad again on the existing rows and evens out their
 * sizes, without rebuilding anything.
 */
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItem.h"

#include <algorithm>
#include <cmath>

#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPMenuAdditions.h"
#include "KVPPlatform/GUIs/Player/PlayerMenu/KVPPlayerMenuItemRegistry.h"
#include "KVPPlatform/GUIs/Player/PlayerVideoInfo.h"
#include "pal/ui/TextLayer.h"

namespace {

constexpr double kMinimumRowWidth = 150;
constexpr double kTitleExtraWidth = 60;
constexpr double kTitleFontSize = 14;

// Measures with a throwaway layer. The font size has to match the one KVPPlayerMenuItemView draws
// titles with, 14 in both, or fitted rows come out too narrow or too wide.
double titleWidth(const std::string& title) {
  auto text = pal::TextLayer::make();
  text->setFont(pal::Font::systemFont(kTitleFontSize));
  text->setFontSize(kTitleFontSize);
  text->setString(title);
  return text->preferredFrameSize().width;
}

}  // namespace

KVPPlayerMenuItem::KVPPlayerMenuItem() = default;
KVPPlayerMenuItem::~KVPPlayerMenuItem() = default;

pal::Class* KVPPlayerMenuItem::menuItemClass() {
  static pal::Class* const cls = pal::ClassRegistry::shared().registerClass(
      "KVPPlayerMenuItem", nullptr, [] { return std::make_shared<KVPPlayerMenuItem>(); });
  return cls;
}

void KVPPlayerMenuItem::registerMenuItemClass(pal::Class* cls, pal::Class* parent) {
  KVPPlayerMenuItemRegistry::shared().registerMenuItemClass(cls, parent);
}

std::vector<pal::Ref<KVPPlayerMenuItem>> KVPPlayerMenuItem::rootMenuItems() {
  return KVPPlayerMenuItemRegistry::shared().rootMenuItems();
}

std::vector<pal::Ref<KVPPlayerMenuItem>> KVPPlayerMenuItem::menuItemsFromParent(
    const std::string& parentClassName) {
  return KVPPlayerMenuItemRegistry::shared().menuItemsFromParent(parentClassName);
}

void KVPPlayerMenuItem::performAction(std::string_view action, pal::Object* sender) {
  // A sender that is not a menu item, or another action name, is ignored; subclasses that answer
  // for more actions have to handle those themselves.
  if (auto* item = dynamic_cast<pal::MenuItem*>(sender); item && action == kMenuClickAction) {
    menuClickAction(*item);
  }
}

const pal::Ref<pal::MenuItem>& KVPPlayerMenuItem::menuItem() {
  if (!menuItem_) {
    // Kept before the row is made: the row's set-up may already ask for its enabled state here.
    menuItem_ = pal::MenuItem::make("");
    const auto self = std::static_pointer_cast<KVPPlayerMenuItem>(shared_from_this());
    menuItem_->setTarget(self);
    menuItem_->setActionName(kMenuClickAction);
    // This recurses through the children, and the resulting menu is kept by the platform item.
    // Calling setSubItems afterwards does not change it.
    menuItem_->setSubmenu(subMenu());
    KVPMenuAdditions::setView(menuItem_, menuItemView());
  }
  return menuItem_;
}

KVPPlayerMenuItem::ViewMaker KVPPlayerMenuItem::menuItemViewClass() const {
  return [](pal::Rect frame) { return std::make_shared<KVPPlayerMenuItemView>(frame); };
}

const pal::Ref<KVPPlayerMenuItemView>& KVPPlayerMenuItem::menuItemView() {
  if (!menuItemView_) {
    // The member is set before menuItemViewDidLoad runs, because that hook may call menuItemView()
    // or sizeToFit() and would otherwise start making a second row.
    menuItemView_ = menuItemViewClass()(pal::Rect{});
    menuItemViewDidLoad();
    // Read after the hook, which may have changed the frame by fitting the row to its title.
    menuItemView_->setFrame(menuItemViewFrame());
  }
  return menuItemView_;
}

pal::Ref<pal::Menu> KVPPlayerMenuItem::subMenu() {
  if (subItems_.empty()) {
    return nullptr;
  }
  auto menu = pal::Menu::make();
  KVPMenuAdditions::setDelegate(menu, shared_from_this());
  for (const auto& child : subItems_) {
    menu->addItem(child->menuItem());
    if (auto separator = child->separatorItem()) {
      menu->addItem(separator);
    }
  }
  return menu;
}

void KVPPlayerMenuItem::setPlayerContext(const pal::Ref<KVPPlayerContext>& context) {
  playerContext_ = context;
  for (const auto& child : subItems_) {
    child->setPlayerContext(context);
  }
  registerPlayerMoniter(context);
}

void KVPPlayerMenuItem::menuItemWillAppear() {
  menuItemViewDidLoad();
}

void KVPPlayerMenuItem::sizeToFit() {
  const auto& view = menuItemView();
  if (view->title().empty()) {
    return;
  }
  // The extra 60 points leave room beside the text, and the result is cut to whole points: a title
  // 120.6 wide gives 180, while one 70 wide gives 130 and is raised to 150.
  const double width = std::trunc(std::max(titleWidth(view->title()) + kTitleExtraWidth, kMinimumRowWidth));
  const pal::Rect fitted{0, 0, width, menuItemViewFrame().size.height};
  // The stored frame is what the menu compares when it opens, so it has to change along with the
  // view's own frame.
  setMenuItemViewFrame(fitted);
  view->setFrame(fitted);
}

void KVPPlayerMenuItem::setEnable(bool enable) {
  enable_ = enable;
  // Before first use this builds the platform item, and with it the row and submenu.
  const auto& item = menuItem();
  item->setEnabled(enable);
  if (auto view = std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(*item))) {
    view->setEnable(enable);
  }
  KVPMenuAdditions::setAlternate(item, enable);
}

void KVPPlayerMenuItem::setHighlightItem(const pal::Ref<pal::MenuItem>& item) {
  // The reference is weak, so a previous item that has since gone away is simply skipped.
  if (auto previous = highlightItem_.lock()) {
    updateMenuItem(previous, false);
  }
  highlightItem_ = item;
  updateMenuItem(item, true);
}

void KVPPlayerMenuItem::updateMenuItem(const pal::Ref<pal::MenuItem>& item, bool highlighted) {
  if (!item) {
    return;
  }
  if (auto view = std::dynamic_pointer_cast<KVPPlayerMenuItemView>(KVPMenuAdditions::view(*item))) {
    view->updateHighlightState(highlighted);
  }
}

void KVPPlayerMenuItem::menuWillOpen(pal::Menu& /*menu*/) {
  for (const auto& child : subItems_) {
    child->menuItemWillAppear();
  }
  // The rows of one menu share a size: the first row at least as wide or as tall as the running size
  // gives its own.
  pal::Size common{0, 0};
  // When the rows have one height, the widest wins: widths of 150, 200 and 180 at height 35 give
  // 200 x 35.
  for (const auto& child : subItems_) {
    const pal::Size size = child->menuItemViewFrame().size;
    if (size.width > common.width || size.height > common.height) {
      common = size;
    }
  }
  for (const auto& child : subItems_) {
    // The view alone takes the shared size. The item's stored frame stays as it was, so the next
    // opening measures each row's own size again.
    child->menuItemView()->setFrame({{0, 0}, common});
  }
}

void KVPPlayerMenuItem::willHighlightItem(pal::Menu& /*menu*/, const pal::Ref<pal::MenuItem>& item) {
  setHighlightItem(item);
}

void KVPPlayerMenuItem::currentPlayItemVideoInfo(VideoInfoHandler handler) {
  // Without a context a null manager is passed on rather than returning early, so the handler is
  // still handed over.
  const auto context = playerContext();
  PlayerVideoInfo::currentPlayItemVideoInfo(context ? context->playerManager() : nullptr, std::move(handler),
                                            PlayerVideoInfo::Delivery::MainQueue);
}
