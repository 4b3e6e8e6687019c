#include "pal/ui/MenuItem.h"

#include "pal/ui/Application.h"
#include "pal/ui/Menu.h"

namespace pal {

MenuItem::MenuItem(PrivateTag, std::string title, Action action, int tag, bool separator)
    : title_(std::move(title)), action_(std::move(action)), tag_(tag), separator_(separator) {}

Ref<MenuItem> MenuItem::make(std::string title, Action action, int tag) {
  return std::make_shared<MenuItem>(PrivateTag{}, std::move(title), std::move(action), tag, false);
}

Ref<MenuItem> MenuItem::separatorItem() {
  auto item = std::make_shared<MenuItem>(PrivateTag{}, std::string(), nullptr, 0, true);
  item->enabled_ = false;
  return item;
}

void MenuItem::setSubmenu(Ref<Menu> submenu) {
  if (submenu_ && submenu_->parentItem_.lock().get() == this) {
    submenu_->parentItem_.reset();
  }
  submenu_ = std::move(submenu);
  if (submenu_) {
    submenu_->parentItem_ = std::static_pointer_cast<MenuItem>(weak_from_this().lock());
  }
}

bool MenuItem::performAction() {
  if (!enabled_ || separator_) {
    return false;
  }
  if (action_) {
    // A copy: the action may replace itself.
    const Action action = action_;
    const Ref<Object> self = weak_from_this().lock();
    Application::shared()->noteActionSent({}, nullptr, this);
    action(*this);
    return true;
  }
  if (actionName_.empty()) {
    return false;
  }
  // The item may be released by the action it sends (a rebuilt submenu), so it is kept for the call.
  const Ref<MenuItem> self = sharedFrom<MenuItem>();
  return Application::shared()->sendAction(actionName_, target(), self.get());
}

}  // namespace pal
