#pragma once
// pal::Application: the one application object. It keeps the main menu, follows which window is key and
// which is main, and is where named actions and key events enter the program:
// - sendAction walks the responder chain (the key window's first responder and its next responders up to
//   the window, the window's controller, the same for the main window when it differs, the application,
//   its delegate) to the first ActionResponder that performs the action;
// - validation asks that same object whether a menu item is enabled, after the item's menu was brought up
//   to date by its delegate; an item the menu shows disabled is refused from the keyboard as well;
// - sendEvent runs the local event monitors, then offers a key-down to the main menu's key equivalents,
//   then delivers what is left to the window.
// Main thread only.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/ui/ActionResponder.h"
#include "pal/ui/Event.h"
#include "pal/ui/Menu.h"
#include "pal/ui/Responder.h"

namespace pal {

class Window;

class Application : public Responder, public ActionResponder {
 public:
  // The process's application, made on first use and kept for the program's lifetime.
  static Ref<Application> shared();
  ~Application() override;

  const Ref<Menu>& mainMenu() const { return mainMenu_; }
  void setMainMenu(Ref<Menu> menu) { mainMenu_ = std::move(menu); }

  // The object told about the application (held weakly); it ends the responder chain when it is an
  // ActionResponder.
  Ref<Object> delegate() const { return delegate_.lock(); }
  void setDelegate(const Ref<Object>& delegate) { delegate_ = delegate; }

  // The windows that last became key and main and have not resigned since (null when none is).
  Ref<Window> keyWindow() const { return keyWindow_.lock(); }
  Ref<Window> mainWindow() const { return mainWindow_.lock(); }

  // ---- Actions ----
  // The object that would perform the action: the target when it performs it, else (no target) the first
  // object of the responder chain that does. Null when none does.
  Object* targetForAction(std::string_view action, const Ref<Object>& target) const;
  // Performs the action with the sender on that object; false when nobody performs it. Every action sent
  // passes the hook first (the usage reports watch the application's actions there).
  bool sendAction(std::string_view action, const Ref<Object>& target, Object* sender);
  using ActionHook = std::function<void(std::string_view action, Object* target, Object* sender)>;
  void setActionHook(ActionHook hook) { actionHook_ = std::move(hook); }
  // Actions that do not go through sendAction (a control's or a menu item's own function) pass the hook
  // here, right before they run; the action name is empty for a function and the target may be null.
  void noteActionSent(std::string_view action, Object* target, Object* sender);

  // ---- Menus ----
  // Whether the item is enabled now: an item with an Action function keeps its flag, and so does one that
  // holds a submenu without an action; other items without an action are disabled; a named action is
  // enabled when some object performs it, as that object's validation says. Sets the item's flag.
  bool validateItem(MenuItem& item);
  // Brings the menu up to date: its delegate's count and item updates, then every item's validation.
  // Submenus are not touched (each is brought up to date when it opens).
  void updateMenu(Menu& menu);
  // Finds the main menu's item whose key equivalent the key-down event is, brings its menu (and the menus
  // above it) up to date and performs it when it is enabled. True when an enabled item took the key.
  // Equivalents without Control, Option or Command are only looked up for events sent to the main window,
  // so that other windows keep their plain keys.
  bool performKeyEquivalent(const Event& event);

  // ---- Events ----
  using MonitorHandler = std::function<std::optional<Event>(const Event& event)>;
  using MonitorToken = std::uint64_t;
  // Mask bits are 1 << event type. A monitor sees every event of its types before the application handles
  // it and answers the event to pass on (none swallows it). Tokens are never 0.
  MonitorToken addLocalMonitorForEvents(std::uint64_t mask, MonitorHandler handler);
  void removeMonitor(MonitorToken token);
  std::size_t monitorCount() const { return monitors_.size(); }
  // Runs the event through the monitors whose mask has its type, in the order they were installed.
  std::optional<Event> runLocalMonitors(const Event& event);
  // The entry of every event the host delivers to a window: monitors, then key equivalents for a key-down,
  // then the window.
  void sendEvent(Window& window, const Event& event);

  // ---- Responder and ActionResponder ----
  // The application performs no actions of its own; its delegate follows it.
  bool respondsToAction(std::string_view) const override { return false; }
  void performAction(std::string_view, Object*) override {}

  std::string className() const override { return "pal::Application"; }

  struct PrivateTag {
    explicit PrivateTag() = default;
  };
  explicit Application(PrivateTag);

 private:
  void observeWindows();
  // The objects an untargeted action tries, in order.
  std::vector<Object*> responderChain() const;
  MenuItem* findKeyEquivalent(Menu& menu, const Event& event, std::vector<Menu*>& path, bool plainKeys);

  Ref<Menu> mainMenu_;
  Weak<Object> delegate_;
  Weak<Window> keyWindow_;
  Weak<Window> mainWindow_;
  ActionHook actionHook_;
  struct Monitor {
    MonitorToken token;
    std::uint64_t mask;
    MonitorHandler handler;
  };
  std::vector<Monitor> monitors_;
  MonitorToken nextToken_ = 1;
  std::vector<ObservationToken> windowObservations_;
};

}  // namespace pal
