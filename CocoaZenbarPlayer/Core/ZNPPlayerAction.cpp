/*
 * Builds, copies and describes actions, and derives from an action the message that announces it.
 * Action type, source and player are fixed at construction, while payload and user info can be
 * replaced afterwards. An action holds strong references to its source and player, so both live at
 * least as long as it does.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"

#include <cstdio>

#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"

std::string ZNPObjectClassAndAddress(const pal::Object* object) {
  char address[32];
  std::snprintf(address, sizeof address, "%p", static_cast<const void*>(object));
  // Only the class name needs a live object; the address is printed from the pointer itself, so
  // null can be passed.
  return (object ? object->className() : std::string("(null)")) + "(" + address + ")";
}

ZNPPlayerAction::ZNPPlayerAction(std::string actionType,
                                 pal::Ref<pal::Object> source,
                                 pal::Ref<ZNPPlayer> player,
                                 pal::Value payload)
    : actionType_(std::move(actionType)),
      source_(std::move(source)),
      player_(std::move(player)),
      payload_(std::move(payload)) {}

pal::Ref<ZNPPlayerAction> ZNPPlayerAction::actionWithActionType(std::string actionType,
                                                                pal::Ref<pal::Object> source,
                                                                pal::Ref<ZNPPlayer> player,
                                                                pal::Value payload) {
  return std::make_shared<ZNPPlayerAction>(std::move(actionType), std::move(source), std::move(player),
                                           std::move(payload));
}

pal::Ref<ZNPPlayerAction> ZNPPlayerAction::copy() const {
  auto action = actionWithActionType(actionType_, source_, player_, payload_);
  // The factory takes no user info, so it is carried over here. Source and player are shared with
  // the copy, not cloned.
  action->setUserInfo(userInfo_);
  return action;
}

pal::Ref<ZNPPlayerActionMessage> ZNPPlayerAction::messageWithAspect(unsigned aspect) const {
  // Without a player the scheme is empty, and the factory answers null for that, so callers must
  // expect a null message.
  return ZNPPlayerActionMessage::messageWithPlayerScheme(player_ ? player_->scheme() : std::string(),
                                                         actionType_, aspect);
}

std::string ZNPPlayerAction::description() const {
  return pal::Object::description() + "[action: " + actionType_ +
         "][source: " + ZNPObjectClassAndAddress(source_.get()) +
         "][player: " + ZNPObjectClassAndAddress(player_.get()) + "]";
}
