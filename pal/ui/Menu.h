#pragma once
// pal::Menu: a titled list of menu items, as a model without display. Showing a context menu goes to a
// presenter that the desktop host installs; without one (headless) nothing is shown.

#include <functional>
#include <string>
#include <vector>

#include "pal/foundation/IndexSet.h"
#include "pal/ui/Event.h"
#include "pal/ui/MenuDelegate.h"
#include "pal/ui/MenuItem.h"

namespace pal {

class View;

class Menu : public Object {
 public:
  static Ref<Menu> make(std::string title = {});
  ~Menu() override;

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }

  const std::vector<Ref<MenuItem>>& items() const { return items_; }
  std::size_t numberOfItems() const { return items_.size(); }
  // An item belongs to one menu at a time; adding it elsewhere throws InvalidArgumentException.
  void addItem(const Ref<MenuItem>& item);
  // index may equal the item count; past it throws RangeException.
  void insertItem(const Ref<MenuItem>& item, std::size_t index);
  void removeItem(const MenuItem* item);
  void removeAllItems();
  // nullptr when there is none.
  MenuItem* itemWithTag(int tag) const;
  MenuItem* itemWithTitle(std::string_view title) const;
  // NotFound when the item is not in this menu.
  std::size_t indexOfItem(const MenuItem* item) const;

  // The identifier the program knows the menu by.
  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  // The object that keeps the menu in step (held weakly); it must be a MenuDelegate to be asked.
  Ref<Object> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<Object>& delegate) { delegate_ = delegate; }
  // Asks the delegate for the number of items (adding blank items or removing trailing ones to match) and
  // then for each item's update. Nothing without a delegate. The host calls it (through the application,
  // which then validates the items) before the menu is shown and before a key equivalent is looked up.
  void update();

  // The item whose submenu this menu is (held weakly), or nullptr.
  Ref<MenuItem> parentItem() const { return parentItem_.lock(); }
  // The menu holding the parent item, or nullptr.
  Menu* supermenu() const;

  // A host calls this right before it shows the menu (a submenu of the menu bar opening, a context menu
  // popping up); the process-wide hook hears it (the usage reports watch menus opening there).
  void noteWillOpen();
  using WillOpenHook = std::function<void(Menu& menu)>;
  static void setWillOpenHook(WillOpenHook hook);

  // Shows the menu for a right click in view (where event says), through the host's presenter.
  using Presenter = std::function<void(const Ref<Menu>& menu, const Event& event, View* view)>;
  static void popUpContextMenu(const Ref<Menu>& menu, const Event& event, View* view);
  static void setContextMenuPresenter(Presenter presenter);

  std::string className() const override { return "pal::Menu"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  Menu(PrivateTag, std::string title);

 private:
  std::string title_;
  std::string identifier_;
  Weak<Object> delegate_;
  Weak<MenuItem> parentItem_;
  friend class MenuItem;
  std::vector<Ref<MenuItem>> items_;
};

}  // namespace pal
