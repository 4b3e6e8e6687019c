#pragma once
// ZNPPlayerActor: the small handle a monitor receives with each message; it speaks for the component that
// delivered the message. Each delivery gets a new actor, so only its identifier carries meaning.

#include <string>
#include <vector>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class ZNPPlayerComponent;

class ZNPPlayerActor : public pal::Object {
 public:
  explicit ZNPPlayerActor(pal::Ref<ZNPPlayerComponent> component);

  const pal::Ref<ZNPPlayerComponent>& component() const { return component_; }

  // The component's key.
  virtual const std::string& actorIdentifier() const;
  virtual const std::vector<std::string>& supportActionTypes() const;
  // Null for every key: monitors read properties through the controller.
  virtual pal::Value valueForPropertyKey(std::string_view key) const;
  // Sends a new action through the component when its class lists the action type; otherwise nothing.
  virtual void sendPayload(const pal::Value& payload,
                           const pal::Ref<pal::Object>& source,
                           const std::string& actionType) const;

  // Appends "[identifier: key]" and, when there are action types, "[action:type1/type2]".
  std::string description() const override;

 private:
  pal::Ref<ZNPPlayerComponent> component_;
};
