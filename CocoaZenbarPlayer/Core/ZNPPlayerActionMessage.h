#pragma once
// ZNPPlayerActionMessage: announces an action before (aspect 0, "will") or after (aspect 1, "did") it is
// carried out. Its action URL is "<scheme>://<action type>/aspect=<aspect>".

#include <optional>
#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerMessage.h"
#include "pal/foundation/URL.h"

class ZNPPlayerActionMessage : public ZNPPlayerMessage {
 public:
  // Use messageWithPlayerScheme, which refuses an empty scheme or action type.
  ZNPPlayerActionMessage(std::string playerScheme, std::string actionType, unsigned aspect);
  // Null when the scheme or the action type is empty.
  static pal::Ref<ZNPPlayerActionMessage> messageWithPlayerScheme(std::string playerScheme,
                                                                  std::string actionType,
                                                                  unsigned aspect);

  const std::string& playerScheme() const { return playerScheme_; }
  const std::string& actionType() const { return actionType_; }
  unsigned aspect() const { return aspect_; }
  // Empty when the scheme or action type cannot be written into a URL.
  const std::optional<pal::URL>& actionURL() const { return actionURL_; }

  // Meant for components whose class lists the action type.
  bool respondsToComponent(const ZNPPlayerComponent& component) const override;
  std::string description() const override;

 private:
  std::string playerScheme_;
  std::string actionType_;
  unsigned aspect_;
  std::optional<pal::URL> actionURL_;
};
