#pragma once
// pal::MenuItem: one entry of a Menu: a title, an action with its target, a tag, an on/off state, an
// identifier, a key equivalent and an optional submenu. A model only: a desktop host draws menus and calls
// performAction on the chosen item.

#include <cstdint>
#include <functional>
#include <string>

#include "pal/foundation/Object.h"

namespace pal {

class Menu;

enum class ControlState { Mixed = -1, Off = 0, On = 1 };

// A key that chooses an item from the keyboard: the key code of the key (as events carry it), the
// modifier flags that must be held (Shift, Control, Option, Command; others are ignored) and the key's
// name as the desktop spells it in accelerators ("comma", "space", "Right", "o").
struct KeyEquivalent {
  std::uint16_t keyCode = 0;
  unsigned modifierMask = 0;
  std::string keyName;

  bool isEmpty() const { return keyName.empty(); }
  bool operator==(const KeyEquivalent&) const = default;
};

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
  // The action by name ("togglePlayAction:"), sent through the application's responder chain to the
  // target, or to the first responder that handles it when there is no target. Used when no Action
  // function is set.
  const std::string& actionName() const { return actionName_; }
  void setActionName(std::string name) { actionName_ = std::move(name); }
  const std::string& identifier() const { return identifier_; }
  void setIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
  const KeyEquivalent& keyEquivalent() const { return keyEquivalent_; }
  void setKeyEquivalent(KeyEquivalent key) { keyEquivalent_ = std::move(key); }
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
  // A hidden item stays in its menu (and keeps its key equivalent) but no host shows its row.
  bool isHidden() const { return hidden_; }
  void setHidden(bool hidden) { hidden_ = hidden; }

  const Ref<Menu>& submenu() const { return submenu_; }
  void setSubmenu(Ref<Menu> submenu);
  bool hasSubmenu() const { return submenu_ != nullptr; }
  // The menu holding this item (set by Menu), or nullptr.
  Menu* menu() const { return menu_; }

  // Runs the action when the item is enabled, not a separator and has one (an Action function, else a
  // named action that some object of the responder chain performs); false otherwise.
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
  std::string actionName_;
  std::string identifier_;
  KeyEquivalent keyEquivalent_;
  Weak<Object> target_;
  int tag_ = 0;
  ControlState state_ = ControlState::Off;
  bool enabled_ = true;
  bool separator_ = false;
  bool hidden_ = false;
  Ref<Menu> submenu_;
  Menu* menu_ = nullptr;  // cleared by the menu when it lets the item go
};

}  // namespace pal
