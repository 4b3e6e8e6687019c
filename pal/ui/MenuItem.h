#pragma once
// pal::MenuItem: one entry of a Menu: a title, an action with its target, a tag, an on/off state and an
// optional submenu. A model only: a desktop host draws menus and calls performAction on the chosen item.

#include <functional>
#include <string>

#include "pal/foundation/Object.h"

namespace pal {

class Menu;

enum class ControlState { Mixed = -1, Off = 0, On = 1 };

class MenuItem : public Object {
 public:
  // What choosing the item does; it gets the item.
  using Action = std::function<void(MenuItem& sender)>;

  static Ref<MenuItem> make(std::string title, Action action = nullptr, int tag = 0);
  // A separator has no title and cannot be chosen.
  static Ref<MenuItem> separatorItem();

  const std::string& title() const { return title_; }
  void setTitle(std::string title) { title_ = std::move(title); }
  const Action& action() const { return action_; }
  void setAction(Action action) { action_ = std::move(action); }
  // The object the action is meant for, held weakly.
  Ref<Object> target() const { return target_.lock(); }
  void setTarget(const Ref<Object>& target) { target_ = target; }
  int tag() const { return tag_; }
  void setTag(int tag) { tag_ = tag; }
  ControlState state() const { return state_; }
  void setState(ControlState state) { state_ = state; }
  bool isEnabled() const { return enabled_; }
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isSeparatorItem() const { return separator_; }

  const Ref<Menu>& submenu() const { return submenu_; }
  void setSubmenu(Ref<Menu> submenu);
  bool hasSubmenu() const { return submenu_ != nullptr; }
  // The menu holding this item (set by Menu), or nullptr.
  Menu* menu() const { return menu_; }

  // Runs the action when the item is enabled, not a separator and has one; false otherwise.
  bool performAction();

  std::string className() const override { return "pal::MenuItem"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  MenuItem(PrivateTag, std::string title, Action action, int tag, bool separator);

 private:
  friend class Menu;
  std::string title_;
  Action action_;
  Weak<Object> target_;
  int tag_ = 0;
  ControlState state_ = ControlState::Off;
  bool enabled_ = true;
  bool separator_ = false;
  Ref<Menu> submenu_;
  Menu* menu_ = nullptr;  // cleared by the menu when it lets the item go
};

}  // namespace pal
