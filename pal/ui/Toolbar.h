#pragma once
// pal::Toolbar: the headless model of a window toolbar. Its delegate supplies the item identifiers (default,
// allowed, selectable) and the items; the toolbar keeps the items in order and the selected identifier. A
// desktop host draws the items and forwards clicks to clickItem(). Main thread only.

#include <optional>
#include <string>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/ui/ToolbarItem.h"

namespace pal {

class Toolbar;

class ToolbarDelegate {
 public:
  virtual ~ToolbarDelegate() = default;
  // The item for an identifier, or nullptr to leave it out.
  virtual Ref<ToolbarItem> itemForItemIdentifier(Toolbar& toolbar,
                                                 const std::string& identifier,
                                                 bool willBeInsertedIntoToolbar) = 0;
  virtual std::vector<std::string> toolbarDefaultItemIdentifiers(Toolbar& toolbar) = 0;
  virtual std::vector<std::string> toolbarAllowedItemIdentifiers(Toolbar& toolbar) = 0;
  // Identifiers whose items show a selected state when clicked; none by default.
  virtual std::vector<std::string> toolbarSelectableItemIdentifiers(Toolbar&) { return {}; }
};

class Toolbar : public Object {
 public:
  explicit Toolbar(std::string identifier) : identifier_(std::move(identifier)) {}

  const std::string& identifier() const { return identifier_; }

  // Held weakly (a delegate that is a shared object lives elsewhere).
  void setDelegate(const std::shared_ptr<ToolbarDelegate>& delegate) { delegate_ = delegate; }
  std::shared_ptr<ToolbarDelegate> delegate() const { return delegate_.lock(); }

  // Rebuilds the items from the delegate's default identifiers (as a toolbar does when its window loads).
  void reloadItems();
  const std::vector<Ref<ToolbarItem>>& items() const { return items_; }
  std::vector<Ref<ToolbarItem>> visibleItems() const { return items_; }
  // Asks the delegate for the item and inserts it at index (clamped to the end); nothing when the delegate
  // gives none.
  void insertItemWithItemIdentifier(const std::string& identifier, std::size_t index);
  void removeItemAtIndex(std::size_t index);
  // Counts the validation passes; a host redraws the items' enabled state after each.
  void validateVisibleItems() { ++validationCount_; }
  int validationCount() const { return validationCount_; }

  // The selected identifier (empty optional when none).
  const std::optional<std::string>& selectedItemIdentifier() const { return selected_; }
  void setSelectedItemIdentifier(std::optional<std::string> identifier) { selected_ = std::move(identifier); }
  std::vector<std::string> selectableItemIdentifiers();

  // A click on the item with that identifier: a selectable item becomes the selected one, then the item
  // sends its action. False when no enabled item has the identifier.
  bool clickItem(const std::string& identifier);
  Ref<ToolbarItem> itemWithIdentifier(const std::string& identifier) const;

  std::string className() const override { return "pal::Toolbar"; }

 private:
  std::string identifier_;
  std::weak_ptr<ToolbarDelegate> delegate_;
  std::vector<Ref<ToolbarItem>> items_;
  std::optional<std::string> selected_;
  int validationCount_{0};
};

}  // namespace pal
