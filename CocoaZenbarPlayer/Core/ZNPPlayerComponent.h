#pragma once
// ZNPPlayerComponent: the abstract component of a player. Its class (ZNPPlayerComponentClass) declares the
// component key, action types, property keys and event types it answers for; an instance tests actions
// and messages, carries out actions, answers property queries and hands accepted messages to its monitors.

#include <mutex>
#include <string>
#include <string_view>

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentClass.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitorTable.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class ZNPPlayer;
class ZNPPlayerAction;
class ZNPPlayerController;
class ZNPPlayerMessage;
class ZNPPlayerEventMessage;
class ZNPPlayerMonitor;

class ZNPPlayerComponent : public pal::Object {
 public:
  ~ZNPPlayerComponent() override;

  // The root component class; it answers no class operation (each raises).
  static const ZNPPlayerComponentClass& classObject();
  // The class of this component. Every component class overrides it with its own classObject().
  virtual const ZNPPlayerComponentClass& componentClass() const;

  // Registration with the process-wide registry (ZNPPlayerComponentCenter).
  static bool registerComponent(const pal::Class* cls);
  static void unregisterComponent(const pal::Class* cls);

  // The standard description followed by "<ComponentKey: key>".
  std::string description() const override;

  // Monitors are held weakly; null does nothing.
  void addMonitor(const pal::Ref<ZNPPlayerMonitor>& monitor);
  void removeMonitor(const ZNPPlayerMonitor* monitor);
  std::vector<pal::Ref<ZNPPlayerMonitor>> allMonitors() const { return monitors_.allMonitors(); }

  // The value of the accessor named by the key's last dot-separated part (through valueForKey).
  virtual pal::Value valueForPropertyKey(std::string_view key) const;
  // Does nothing here; components turn writes of their main properties into actions.
  virtual void setValueForPropertyKey(const pal::Value& value, std::string_view key);

  // NO for null; raises for an action of another player; else whether the class lists the action type.
  virtual bool respondActionTest(const ZNPPlayerAction* action) const;
  // Hands the action to the controller.
  virtual void sendAction(const pal::Ref<ZNPPlayerAction>& action);
  // Raises here (invalid argument); each component handles its own types and passes others up.
  virtual bool handleAction(const pal::Ref<ZNPPlayerAction>& action);

  // Whether the player delivers the message and the message is meant for this component.
  virtual bool respondMessageTest(const ZNPPlayerMessage& message) const;
  // Event messages go to handlerEventMessage, others to dispatchMessage. Raises for a refused message.
  virtual void sendMessage(const pal::Ref<ZNPPlayerMessage>& message);
  // Hands the message to every live monitor.
  virtual void dispatchMessage(const pal::Ref<ZNPPlayerMessage>& message);
  // Raises here; a component that lists event types overrides it.
  virtual void handlerEventMessage(const pal::Ref<ZNPPlayerEventMessage>& message);
  // Calls the monitor's receive operations with a fresh actor: the general one, then the one of the kind.
  virtual void delieveMessage(const pal::Ref<ZNPPlayerMessage>& message, ZNPPlayerMonitor& monitor);

  // Hooks around setPlayerController; empty here.
  virtual void willAddToPlayerController(const pal::Ref<ZNPPlayerController>& controller);
  virtual void didAddToPlayerController(const pal::Ref<ZNPPlayerController>& controller);

  // The same controller again does nothing; otherwise will-hook, store (weakly), did-hook.
  void setPlayerController(const pal::Ref<ZNPPlayerController>& controller);
  pal::Ref<ZNPPlayerController> playerController() const;
  // The controller's player.
  pal::Ref<ZNPPlayer> player() const;

 protected:
  ZNPPlayerComponent();

  // Sends an action of the given type through the controller with this component as source.
  void sendActionType(const std::string& actionType, const pal::Value& payload = {});

 private:
  mutable std::mutex controllerMutex_;
  pal::Weak<ZNPPlayerController> playerController_;
  ZNPPlayerMonitorTable monitors_;
};
