#pragma once
// pal::ActionResponder: an object that performs named actions ("togglePlayAction:") sent through the
// application's responder chain, and may say whether a menu item that sends one of them is enabled.

#include <optional>
#include <string_view>

namespace pal {

class MenuItem;
class Object;

class ActionResponder {
 public:
  virtual ~ActionResponder() = default;
  // Whether this object performs the named action.
  virtual bool respondsToAction(std::string_view action) const = 0;
  // Performs it; called only for an action respondsToAction accepted. The sender may be null.
  virtual void performAction(std::string_view action, Object* sender) = 0;
  // Whether the item (whose action this object performs) is enabled now; it may also change the item's
  // title or state. None: the object does not validate, and the item is enabled.
  virtual std::optional<bool> validateMenuItem(MenuItem& /*item*/) { return std::nullopt; }
};

}  // namespace pal
