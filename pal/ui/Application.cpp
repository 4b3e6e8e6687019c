/*
 * Routes named actions, menu validation and key events to the objects that handle them. An event
 * passes the monitors, then the main menu's key equivalents, then the window; an action goes to an
 * explicit target or to the first object of the responder chain that performs it. Sending and
 * validating share targetForAction, so an item is judged by the object that would receive its
 * action. The chain starts from the key and main windows, which window notifications keep current.
 * Because handlers may close windows or rebuild menus, objects in use are held by strong
 * references and lists are copied before callbacks run.
 */
#include "pal/ui/Application.h"

#include <algorithm>

#include "pal/foundation/NotificationCenter.h"
#include "pal/ui/Window.h"

namespace pal {

namespace {

// The modifiers that must match exactly in a key equivalent; other flags of an event are masked
// off and cannot prevent a match.
constexpr unsigned kEquivalentModifiers =
    EventModifierFlagShift | EventModifierFlagControl | EventModifierFlagOption | EventModifierFlagCommand;
// Shift is left out, so an equivalent with Shift alone counts as a plain key.
constexpr unsigned kChordModifiers =
    EventModifierFlagControl | EventModifierFlagOption | EventModifierFlagCommand;

ActionResponder* asActionResponder(Object* object) {
  return dynamic_cast<ActionResponder*>(object);
}

bool performs(Object* object, std::string_view action) {
  ActionResponder* responder = asActionResponder(object);
  return responder != nullptr && responder->respondsToAction(action);
}

}  // namespace

Application::Application(PrivateTag) {}

Application::~Application() = default;

Ref<Application> Application::shared() {
  // Never released: windows and menus may still ask for it while the process ends.
  static const Ref<Application>* const application = [] {
    auto* made = new Ref<Application>(std::make_shared<Application>(PrivateTag{}));
    (*made)->observeWindows();
    return made;
  }();
  return *application;
}

void Application::observeWindows() {
  // The handlers capture this without owning it and rely on shared() never releasing the
  // application.
  auto follow = [this](const char* name, Weak<Window> Application::*slot, bool becomes) {
    windowObservations_.push_back(NotificationCenter::defaultCenter().addObserver(
        name, nullptr, [this, slot, becomes](const Notification& notification) {
          auto window = std::dynamic_pointer_cast<Window>(notification.object);
          if (!window) {
            return;
          }
          // A resign clears the slot only while it still names that window. If B becomes key
          // before A's resign arrives, the late resign leaves B in place.
          if (becomes) {
            this->*slot = window;
          } else if ((this->*slot).lock() == window) {
            (this->*slot).reset();
          }
        }));
  };
  follow(kWindowDidBecomeKeyNotification, &Application::keyWindow_, true);
  follow(kWindowDidResignKeyNotification, &Application::keyWindow_, false);
  follow(kWindowDidBecomeMainNotification, &Application::mainWindow_, true);
  follow(kWindowDidResignMainNotification, &Application::mainWindow_, false);
}

// ---- Actions ----

std::vector<Object*> Application::responderChain() const {
  // The chain holds raw pointers and keeps nothing alive, so a caller must hold the windows,
  // controllers and delegate while it walks the result.
  std::vector<Object*> chain;
  auto addWindow = [&chain](Window* window) {
    if (window == nullptr) {
      return;
    }
    for (Responder* responder = window->firstResponder(); responder != nullptr;
         responder = responder->nextResponder()) {
      chain.push_back(responder);
      // Stops at the window, so whatever follows it as next responder is not tried here.
      if (responder == window) {
        break;
      }
    }
    // Without a first responder, or when the links end before the window, the walk has not added
    // it; it still gets its turn, ahead of its controller.
    if (std::find(chain.begin(), chain.end(), window) == chain.end()) {
      chain.push_back(window);
    }
    if (const Ref<Object> controller = window->windowController()) {
      chain.push_back(controller.get());
    }
  };
  const Ref<Window> key = keyWindow();
  const Ref<Window> main = mainWindow();
  addWindow(key.get());
  // One window is often both key and main; its responders are then listed once.
  if (main != key) {
    addWindow(main.get());
  }
  chain.push_back(const_cast<Application*>(this));
  if (const Ref<Object> owner = delegate()) {
    chain.push_back(owner.get());
  }
  return chain;
}

// An explicit target is never replaced by the chain: if it does not perform the action, the answer
// is null and the action counts as unhandled.
Object* Application::targetForAction(std::string_view action, const Ref<Object>& target) const {
  if (action.empty()) {
    return nullptr;
  }
  if (target) {
    return performs(target.get(), action) ? target.get() : nullptr;
  }
  // The delegate and the window controllers are held weakly by the chain's owners; the chain is only
  // walked here, while they are alive.
  const Ref<Object> owner = delegate();
  const Ref<Window> key = keyWindow();
  const Ref<Window> main = mainWindow();
  const Ref<Object> keyController = key ? key->windowController() : nullptr;
  const Ref<Object> mainController = main ? main->windowController() : nullptr;
  for (Object* object : responderChain()) {
    if (performs(object, action)) {
      return object;
    }
  }
  return nullptr;
}

void Application::noteActionSent(std::string_view action, Object* target, Object* sender) {
  if (actionHook_) {
    // Runs a copy, so a hook that installs another one does not destroy the function being
    // executed.
    const ActionHook hook = actionHook_;
    hook(action, target, sender);
  }
}

bool Application::sendAction(std::string_view action, const Ref<Object>& target, Object* sender) {
  Object* receiver = targetForAction(action, target);
  if (receiver == nullptr) {
    return false;
  }
  // Kept alive for the call: an action may close the window or drop the controller that performs it.
  const Ref<Object> keep = receiver->shared_from_this();
  if (actionHook_) {
    actionHook_(action, receiver, sender);
  }
  // The cast cannot give null here, since targetForAction returns only objects that passed
  // performs.
  asActionResponder(receiver)->performAction(action, sender);
  return true;
}

// ---- Menus ----

bool Application::validateItem(MenuItem& item) {
  if (item.isSeparatorItem()) {
    return false;
  }
  if (item.action()) {
    return item.isEnabled();
  }
  if (item.actionName().empty()) {
    // A submenu's item keeps its flag (its menu's delegate may set it); an item that does nothing is shown
    // disabled, as a display of a value is.
    if (!item.hasSubmenu()) {
      item.setEnabled(false);
    }
    return item.isEnabled();
  }
  Object* receiver = targetForAction(item.actionName(), item.target());
  bool enabled = false;
  if (receiver != nullptr) {
    const Ref<Object> keep = receiver->shared_from_this();
    // A responder that gives no answer leaves the item enabled, because it has already said that
    // it performs the action.
    enabled = asActionResponder(receiver)->validateMenuItem(item).value_or(true);
  }
  item.setEnabled(enabled);
  return enabled;
}

void Application::updateMenu(Menu& menu) {
  // Comes before the items are read, since the update may replace them.
  menu.update();
  // A copy: validation may change titles but not the list; an update may have replaced it already.
  const std::vector<Ref<MenuItem>> items = menu.items();
  for (const auto& item : items) {
    validateItem(*item);
  }
}

// Searches depth first and returns the first match. On success path holds the menus from the root
// down to the one with the item; a menu without a match removes itself again, so dead ends leave
// no trace.
MenuItem* Application::findKeyEquivalent(Menu& menu,
                                         const Event& event,
                                         std::vector<Menu*>& path,
                                         bool plainKeys) {
  path.push_back(&menu);
  const unsigned held = event.modifierFlags() & kEquivalentModifiers;
  for (const auto& item : menu.items()) {
    const KeyEquivalent& key = item->keyEquivalent();
    // The modifiers must be equal, not merely included: Command-Shift-S does not trigger an item
    // set to Command-S.
    if (!key.isEmpty() && key.keyCode == event.keyCode() &&
        (key.modifierMask & kEquivalentModifiers) == held &&
        (plainKeys || (key.modifierMask & kChordModifiers) != 0)) {
      return item.get();
    }
    if (item->submenu()) {
      if (MenuItem* found = findKeyEquivalent(*item->submenu(), event, path, plainKeys)) {
        return found;
      }
    }
  }
  path.pop_back();
  return nullptr;
}

bool Application::performKeyEquivalent(const Event& event) {
  if (event.type() != EventType::KeyDown || !mainMenu_) {
    return false;
  }
  const Ref<Window> main = mainWindow();
  // An event without a window also allows plain keys. When no window is main, an event addressed
  // to a window does not.
  const bool plainKeys = event.window() == nullptr || event.window() == main.get();
  std::vector<Menu*> path;
  MenuItem* found = findKeyEquivalent(*mainMenu_, event, path, plainKeys);
  if (found == nullptr) {
    return false;
  }
  // Held because the updates below may drop the item from its menu.
  const Ref<MenuItem> item = found->sharedFrom<MenuItem>();
  // Kept: an update may rebuild a menu of the path.
  std::vector<Ref<Menu>> menus;
  for (Menu* menu : path) {
    menus.push_back(menu->sharedFrom<Menu>());
  }
  // Runs from the main menu inwards, so an outer menu is up to date before the ones inside it.
  for (const auto& menu : menus) {
    updateMenu(*menu);
  }
  // The item may have lost its menu during the updates or be disabled now. Answering false lets
  // sendEvent pass the key on to the window.
  if (item->menu() == nullptr || !validateItem(*item)) {
    return false;
  }
  return item->performAction();
}

// ---- Events ----

Application::MonitorToken Application::addLocalMonitorForEvents(std::uint64_t mask, MonitorHandler handler) {
  // Counts up from 1 and is not reused after a removal, so an old token cannot remove a newer
  // monitor.
  const MonitorToken token = nextToken_++;
  monitors_.push_back(Monitor{token, mask, std::move(handler)});
  return token;
}

void Application::removeMonitor(MonitorToken token) {
  std::erase_if(monitors_, [token](const Monitor& monitor) { return monitor.token == token; });
}

std::optional<Event> Application::runLocalMonitors(const Event& event) {
  // Taken from the incoming event, so a monitor that answers an event of another type does not
  // change which monitors run after it.
  const std::uint64_t bit = 1ull << static_cast<unsigned>(event.type());
  // A copy: a handler may add or remove monitors.
  const std::vector<Monitor> monitors = monitors_;
  std::optional<Event> current = event;
  for (const Monitor& monitor : monitors) {
    if (!(monitor.mask & bit) || !monitor.handler) {
      continue;
    }
    // Each monitor receives the previous one's answer. One removed during this run still sees the
    // event, because the loop walks the copy.
    current = monitor.handler(*current);
    if (!current) {
      break;
    }
  }
  return current;
}

void Application::sendEvent(Window& window, const Event& event) {
  // Keeps the window alive to the end, since a monitor or a menu action may close it.
  const Ref<Window> keep = window.sharedFrom<Window>();
  Event addressed = event;
  addressed.setWindow(&window);
  std::optional<Event> passed = runLocalMonitors(addressed);
  if (!passed) {
    return;
  }
  // Set again because a monitor may answer a new event that names another window or none, and
  // performKeyEquivalent decides about plain keys by it.
  passed->setWindow(&window);
  if (passed->type() == EventType::KeyDown && performKeyEquivalent(*passed)) {
    return;
  }
  window.sendEvent(*passed);
}

}  // namespace pal
