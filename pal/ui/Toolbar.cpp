/*
 * Keeps an ordered list of items that the delegate creates on request from identifiers. Reloading
 * and single insertion share one path, and clicks look an item up by identifier, update the
 * selection and then fire its action. Without a delegate no items can be added.
 */
#include "pal/ui/Toolbar.h"

#include <algorithm>

namespace pal {

void Toolbar::reloadItems() {
  // Cleared before the delegate check, so reloading without a delegate leaves the toolbar empty.
  items_.clear();
  auto delegate = delegate_.lock();
  if (!delegate) {
    return;
  }
  for (const std::string& identifier : delegate->toolbarDefaultItemIdentifiers(*this)) {
    // Using the current size appends, so an identifier the delegate declines leaves no gap.
    insertItemWithItemIdentifier(identifier, items_.size());
  }
}

void Toolbar::insertItemWithItemIdentifier(const std::string& identifier, std::size_t index) {
  auto delegate = delegate_.lock();
  if (!delegate) {
    return;
  }
  Ref<ToolbarItem> item = delegate->itemForItemIdentifier(*this, identifier, true);
  if (!item) {
    return;
  }
  index = std::min(index, items_.size());
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), std::move(item));
}

void Toolbar::removeItemAtIndex(std::size_t index) {
  if (index < items_.size()) {
    items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  }
}

std::vector<std::string> Toolbar::selectableItemIdentifiers() {
  auto delegate = delegate_.lock();
  return delegate ? delegate->toolbarSelectableItemIdentifiers(*this) : std::vector<std::string>{};
}

Ref<ToolbarItem> Toolbar::itemWithIdentifier(const std::string& identifier) const {
  // If several items share an identifier, the first in order is returned.
  auto found = std::find_if(items_.begin(), items_.end(), [&](const Ref<ToolbarItem>& item) {
    return item->itemIdentifier() == identifier;
  });
  return found == items_.end() ? nullptr : *found;
}

bool Toolbar::clickItem(const std::string& identifier) {
  // The local reference keeps the item alive even if its action removes it from the toolbar.
  Ref<ToolbarItem> item = itemWithIdentifier(identifier);
  if (!item || !item->isEnabled()) {
    return false;
  }
  std::vector<std::string> selectable = selectableItemIdentifiers();
  if (std::find(selectable.begin(), selectable.end(), identifier) != selectable.end()) {
    // Set before the action is sent, so the action sees the new selection. Clicking an item that
    // is not selectable keeps the old one.
    selected_ = identifier;
  }
  item->sendAction();
  return true;
}

}  // namespace pal
