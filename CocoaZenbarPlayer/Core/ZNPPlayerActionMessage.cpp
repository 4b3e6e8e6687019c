/*
 * Joins a scheme, an action type and an aspect into an announcement with a URL form, and matches
 * it to components by action type alone. Scheme and aspect play no part in that match.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

ZNPPlayerActionMessage::ZNPPlayerActionMessage(std::string playerScheme,
                                               std::string actionType,
                                               unsigned aspect)
    : playerScheme_(std::move(playerScheme)),
      actionType_(std::move(actionType)),
      aspect_(aspect),
      actionURL_(pal::URL::URLWithString(playerScheme_ + "://" + actionType_ +
                                         "/aspect=" + std::to_string(aspect_))) {}

pal::Ref<ZNPPlayerActionMessage> ZNPPlayerActionMessage::messageWithPlayerScheme(std::string playerScheme,
                                                                                 std::string actionType,
                                                                                 unsigned aspect) {
  if (playerScheme.empty() || actionType.empty()) {
    return nullptr;
  }
  return std::make_shared<ZNPPlayerActionMessage>(std::move(playerScheme), std::move(actionType), aspect);
}

bool ZNPPlayerActionMessage::respondsToComponent(const ZNPPlayerComponent& component) const {
  return component.componentClass().supportsActionType(actionType_);
}

std::string ZNPPlayerActionMessage::description() const {
  std::string text = pal::Object::description() +
                     "<actionURL: " + (actionURL_ ? actionURL_->absoluteString() : std::string("(null)")) +
                     ">";
  writeHeaderFieldDescription(&text);
  return text;
}
