/*
 * Connects a component to its controller, its player and its monitors. Actions go out through the
 * controller, while an incoming message must pass respondMessageTest before it is split: event
 * messages go to a handler, the rest to the monitors. The player is looked up through the weakly
 * held controller each time, so a component without a controller has no player; it then drops
 * outgoing actions and raises for incoming messages.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentCenter.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerEventMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "pal/foundation/Exception.h"
#include "pal/foundation/StringUtils.h"

ZNPPlayerComponent::ZNPPlayerComponent() = default;
ZNPPlayerComponent::~ZNPPlayerComponent() = default;

const ZNPPlayerComponentClass& ZNPPlayerComponent::classObject() {
  // The static reference makes defineRoot run once, on the first call; later calls reuse the same
  // class object.
  static const ZNPPlayerComponentClass& cls =
      ZNPPlayerComponentClass::defineRoot("ZNPPlayerComponent", typeid(ZNPPlayerComponent));
  return cls;
}

const ZNPPlayerComponentClass& ZNPPlayerComponent::componentClass() const {
  return classObject();
}

bool ZNPPlayerComponent::registerComponent(const pal::Class* cls) {
  return ZNPPlayerComponentCenter::registerComponentClass(cls);
}

void ZNPPlayerComponent::unregisterComponent(const pal::Class* cls) {
  ZNPPlayerComponentCenter::unregisterComponentClass(cls);
}

std::string ZNPPlayerComponent::description() const {
  const auto& cls = componentClass();
  // The root class has no key and raises when asked for one, so it is tested first. This keeps
  // description usable in the exception texts below.
  return pal::Object::description() +
         "<ComponentKey: " + (cls.isRootClass() ? std::string("(null)") : cls.componentIdentifier()) + ">";
}

void ZNPPlayerComponent::addMonitor(const pal::Ref<ZNPPlayerMonitor>& monitor) {
  monitors_.add(monitor);
}

void ZNPPlayerComponent::removeMonitor(const ZNPPlayerMonitor* monitor) {
  monitors_.remove(monitor);
}

pal::Value ZNPPlayerComponent::valueForPropertyKey(std::string_view key) const {
  // Only the part after the last dot selects the accessor: "a.b.volume" reads "volume", and a key
  // without a dot is used whole.
  auto dot = key.rfind('.');
  return valueForKey(dot == std::string_view::npos ? key : key.substr(dot + 1));
}

void ZNPPlayerComponent::setValueForPropertyKey(const pal::Value&, std::string_view) {}

bool ZNPPlayerComponent::respondActionTest(const ZNPPlayerAction* action) const {
  if (!action) {
    return false;
  }
  auto player = this->player();
  // An action without a player raises too, and so does any action when this component has no
  // player of its own. Only a match on the same player object reaches the type check.
  if (!action->player() || action->player() != player) {
    throw pal::InternalInconsistencyException("'" + description() + "' can NOT handle invalid action '" +
                                              action->description() + "'.");
  }
  return componentClass().supportsActionType(action->actionType());
}

void ZNPPlayerComponent::sendAction(const pal::Ref<ZNPPlayerAction>& action) {
  // The component does not carry out the action itself, even if its class lists the type; the
  // controller routes it. With no controller the action is dropped silently.
  if (auto controller = playerController()) {
    controller->sendAction(action);
  }
}

bool ZNPPlayerComponent::handleAction(const pal::Ref<ZNPPlayerAction>& action) {
  // End of the chain: an override that passes unknown types up to its base arrives here, so an
  // unhandled type raises instead of returning false.
  throw pal::InvalidArgumentException("'" + description() + "' can NOT handle action '" +
                                      (action ? action->description() : std::string("(null)")) + "'.");
}

bool ZNPPlayerComponent::respondMessageTest(const ZNPPlayerMessage& message) const {
  auto player = this->player();
  // The player is checked first, so a detached component refuses every message. The abstract
  // player's isValidMessage also refuses all, so delivery needs a player subclass that accepts the
  // message.
  return player && player->isValidMessage(message) && message.respondsToComponent(*this);
}

void ZNPPlayerComponent::sendMessage(const pal::Ref<ZNPPlayerMessage>& message) {
  if (!message || !respondMessageTest(*message)) {
    throw pal::InvalidArgumentException("'" + description() + "' can not respond message " +
                                        (message ? message->description() : std::string("(null)")) + ".");
  }
  // Event messages are not passed to monitors from here; whether they get any further is up to the
  // handler override.
  if (auto event = std::dynamic_pointer_cast<ZNPPlayerEventMessage>(message)) {
    handlerEventMessage(event);
  } else {
    dispatchMessage(message);
  }
}

void ZNPPlayerComponent::dispatchMessage(const pal::Ref<ZNPPlayerMessage>& message) {
  monitors_.forEachMonitor([&](ZNPPlayerMonitor& monitor) { delieveMessage(message, monitor); });
}

void ZNPPlayerComponent::handlerEventMessage(const pal::Ref<ZNPPlayerEventMessage>& message) {
  throw pal::InvalidArgumentException("'" + description() + "' can NOT handle event message '" +
                                      (message ? message->description() : std::string("(null)")) + "'.");
}

void ZNPPlayerComponent::delieveMessage(const pal::Ref<ZNPPlayerMessage>& message,
                                        ZNPPlayerMonitor& monitor) {
  if (!message) {
    return;
  }
  // The actor lives on the stack and lasts only for these calls, so a monitor must not keep a
  // reference to it. It holds the component strongly, which keeps the component alive during
  // delivery. sharedFrom needs the component to be owned by a shared pointer.
  ZNPPlayerActor actor(sharedFrom<ZNPPlayerComponent>());
  monitor.receiveMessage(*message, actor);
  // The general call above comes first for every kind. A message of some other kind, such as an
  // event message, gets only that general call.
  if (auto* action = dynamic_cast<const ZNPPlayerActionMessage*>(message.get())) {
    monitor.receiveActionMessage(*action, actor);
  } else if (auto* property = dynamic_cast<const ZNPPlayerPropertyMessage*>(message.get())) {
    monitor.receivePropertyMessage(*property, actor);
  } else if (auto* error = dynamic_cast<const ZNPPlayerErrorMessage*>(message.get())) {
    monitor.receiveErrorMessage(*error, actor);
  }
}

void ZNPPlayerComponent::willAddToPlayerController(const pal::Ref<ZNPPlayerController>&) {}
void ZNPPlayerComponent::didAddToPlayerController(const pal::Ref<ZNPPlayerController>&) {}

void ZNPPlayerComponent::setPlayerController(const pal::Ref<ZNPPlayerController>& controller) {
  // An expired controller reads as null, so setting null after the controller has died returns
  // here and runs neither hook.
  if (playerController() == controller) {
    return;
  }
  // During this hook playerController() still answers the old controller; during the did-hook it
  // answers the new one.
  willAddToPlayerController(controller);
  {
    // The lock covers only the store. The hooks must run outside it, because playerController()
    // and player() take the same non-recursive mutex and a hook calling either would deadlock.
    std::lock_guard lock(controllerMutex_);
    playerController_ = controller;
  }
  didAddToPlayerController(controller);
}

pal::Ref<ZNPPlayerController> ZNPPlayerComponent::playerController() const {
  std::lock_guard lock(controllerMutex_);
  // The caller gets a strong reference, so the controller cannot go away while it is in use; null
  // means unset or already destroyed.
  return playerController_.lock();
}

pal::Ref<ZNPPlayer> ZNPPlayerComponent::player() const {
  auto controller = playerController();
  return controller ? controller->player() : nullptr;
}

void ZNPPlayerComponent::sendActionType(const std::string& actionType, const pal::Value& payload) {
  if (auto controller = playerController()) {
    controller->sendActionType(actionType, shared_from_this(), payload);
  }
}
