/*
 * Holds the items of a menu and brings them up to date through a delegate. The menu owns its items
 * and each item points back with a plain pointer, which every insertion, removal and the
 * destructor keep in step. The presenter and the will-open hook are shared by all menus, and while
 * one is unset, calls that need it do nothing.
 */
#include "pal/ui/Menu.h"

#include <algorithm>

#include "pal/foundation/Exception.h"

namespace pal {

namespace {

Menu::Presenter& presenter() {
  static Menu::Presenter instance;  // main thread only
  return instance;
}

Menu::WillOpenHook& willOpenHook() {
  static Menu::WillOpenHook instance;  // main thread only
  return instance;
}

}  // namespace

Menu::Menu(PrivateTag, std::string title) : title_(std::move(title)) {}

// Items held elsewhere outlive the menu, so they must not keep pointing to it.
Menu::~Menu() {
  for (auto& item : items_) {
    item->menu_ = nullptr;
  }
}

Menu* Menu::supermenu() const {
  auto parent = parentItem();
  return parent ? parent->menu() : nullptr;
}

void Menu::noteWillOpen() {
  if (willOpenHook()) {
    // A copy: the hook may replace itself.
    const WillOpenHook hook = willOpenHook();
    hook(*this);
  }
}

void Menu::setWillOpenHook(WillOpenHook hook) {
  willOpenHook() = std::move(hook);
}

Ref<Menu> Menu::make(std::string title) {
  return std::make_shared<Menu>(PrivateTag{}, std::move(title));
}

void Menu::addItem(const Ref<MenuItem>& item) {
  insertItem(item, items_.size());
}

void Menu::insertItem(const Ref<MenuItem>& item, std::size_t index) {
  if (!item) {
    throw InvalidArgumentException("pal::Menu: insertItem with a null item");
  }
  // This also refuses an item already in this same menu; to move one, remove it first. All checks
  // come before the insertion, so a throw changes nothing.
  if (item->menu_ != nullptr) {
    throw InvalidArgumentException("pal::Menu: the item \"" + item->title() + "\" is already in a menu");
  }
  if (index > items_.size()) {
    throw RangeException("pal::Menu: insertItem index " + std::to_string(index) + " beyond " +
                         std::to_string(items_.size()) + " items");
  }
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), item);
  item->menu_ = this;
}

// Compares addresses only, so a null or foreign pointer removes nothing. The back pointer is
// cleared before the erase, which may destroy the item.
void Menu::removeItem(const MenuItem* item) {
  auto it = std::find_if(items_.begin(), items_.end(), [item](const auto& i) { return i.get() == item; });
  if (it != items_.end()) {
    (*it)->menu_ = nullptr;
    items_.erase(it);
  }
}

void Menu::removeAllItems() {
  for (auto& item : items_) {
    item->menu_ = nullptr;
  }
  items_.clear();
}

// The first match wins. Items made without a tag have 0, so looking up 0 may find one of those.
// The menu keeps ownership of the result.
MenuItem* Menu::itemWithTag(int tag) const {
  auto it = std::find_if(items_.begin(), items_.end(), [tag](const auto& i) { return i->tag() == tag; });
  return it == items_.end() ? nullptr : it->get();
}

MenuItem* Menu::itemWithTitle(std::string_view title) const {
  auto it =
      std::find_if(items_.begin(), items_.end(), [title](const auto& i) { return i->title() == title; });
  return it == items_.end() ? nullptr : it->get();
}

std::size_t Menu::indexOfItem(const MenuItem* item) const {
  auto it = std::find_if(items_.begin(), items_.end(), [item](const auto& i) { return i.get() == item; });
  return it == items_.end() ? NotFound : static_cast<std::size_t>(it - items_.begin());
}

void Menu::update() {
  // The menu holds its delegate weakly; this reference keeps it alive until the update is done.
  const Ref<Object> owner = delegate();
  auto* delegate = dynamic_cast<MenuDelegate*>(owner.get());
  if (delegate == nullptr) {
    return;
  }
  // Tests whether there is an answer, not its value: 0 empties the menu, while none leaves it
  // alone. With five items and an answer of 3, the last two go.
  if (const auto count = delegate->numberOfItemsInMenu(*this)) {
    while (items_.size() > *count) {
      removeItem(items_.back().get());
    }
    while (items_.size() < *count) {
      addItem(MenuItem::make(std::string()));
    }
  }
  // A copy: an update may change the menu.
  const std::vector<Ref<MenuItem>> items = items_;
  // Indices are those of the copy, so an item removed by an earlier update is still visited.
  for (std::size_t index = 0; index < items.size(); ++index) {
    if (!delegate->updateItem(*this, *items[index], index)) {
      break;
    }
  }
}

void Menu::popUpContextMenu(const Ref<Menu>& menu, const Event& event, View* view) {
  if (menu && presenter()) {
    presenter()(menu, event, view);
  }
}

// An empty function uninstalls the presenter, and popUpContextMenu then shows nothing.
void Menu::setContextMenuPresenter(Presenter p) {
  presenter() = std::move(p);
}

}  // namespace pal
