#pragma once
// ZNPPlayerEventMessage: carries an engine event between parts of the player core. Components handle it
// themselves; it never reaches monitors.

#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerMessage.h"

class ZNPPlayerEventMessage : public ZNPPlayerMessage {
 public:
  // Use messageWithEventType, which refuses an empty event type.
  explicit ZNPPlayerEventMessage(std::string eventType);
  static pal::Ref<ZNPPlayerEventMessage> messageWithEventType(std::string eventType);

  const std::string& eventType() const { return eventType_; }

  // Meant for components whose class lists the event type among its receivable event types.
  bool respondsToComponent(const ZNPPlayerComponent& component) const override;

 private:
  std::string eventType_;
};
