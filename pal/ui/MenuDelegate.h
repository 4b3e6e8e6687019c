#pragma once
// pal::MenuDelegate: what a menu asks the object that keeps it in step with the program each time the menu
// is about to be shown: how many items it holds and what each of them looks like now.

#include <cstddef>
#include <optional>

namespace pal {

class Menu;
class MenuItem;

class MenuDelegate {
 public:
  virtual ~MenuDelegate() = default;
  // The number of items the menu is to hold; the menu adds blank items or removes trailing ones to match.
  // None leaves the items as they are.
  virtual std::optional<std::size_t> numberOfItemsInMenu(Menu& /*menu*/) { return std::nullopt; }
  // Sets the item's title, tag, state ...; false stops the update of the remaining items.
  virtual bool updateItem(Menu& /*menu*/, MenuItem& /*item*/, std::size_t /*index*/) { return true; }
};

}  // namespace pal
