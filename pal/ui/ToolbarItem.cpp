/*
 * Sends an item's action name to its weakly held target, passing the item itself as sender.
 */
#include "pal/ui/ToolbarItem.h"

namespace pal {

bool ToolbarItem::sendAction() {
  if (action_.empty()) {
    return false;
  }
  Ref<Object> target = target_.lock();
  // An expired target gives null here too, so one check covers both failures.
  auto* performer = dynamic_cast<ToolbarActionTarget*>(target.get());
  if (!performer) {
    return false;
  }
  return performer->performToolbarAction(action_, shared_from_this());
}

std::string ToolbarItem::description() const {
  return Object::description() + "<itemIdentifier: " + itemIdentifier_ + ">";
}

}  // namespace pal
