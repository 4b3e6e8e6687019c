/*
 * Builds event messages and lets the receiving component's class decide whether the event concerns
 * it.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerEventMessage.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

ZNPPlayerEventMessage::ZNPPlayerEventMessage(std::string eventType) : eventType_(std::move(eventType)) {}

pal::Ref<ZNPPlayerEventMessage> ZNPPlayerEventMessage::messageWithEventType(std::string eventType) {
  // An empty type is refused here; calling the constructor directly skips this check.
  if (eventType.empty()) {
    return nullptr;
  }
  return std::make_shared<ZNPPlayerEventMessage>(std::move(eventType));
}

bool ZNPPlayerEventMessage::respondsToComponent(const ZNPPlayerComponent& component) const {
  return component.componentClass().receivesEventType(eventType_);
}
