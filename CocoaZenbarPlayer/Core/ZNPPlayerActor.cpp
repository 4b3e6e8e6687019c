/*
 * Answers a monitor's questions about a component and lets it send actions back through that
 * component. Identifier and action types are read from the component's class on each call, so
 * nothing is cached here. The component must not be null, since it is dereferenced unchecked.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerActor.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

ZNPPlayerActor::ZNPPlayerActor(pal::Ref<ZNPPlayerComponent> component) : component_(std::move(component)) {}

const std::string& ZNPPlayerActor::actorIdentifier() const {
  return component_->componentClass().componentIdentifier();
}

const std::vector<std::string>& ZNPPlayerActor::supportActionTypes() const {
  return component_->componentClass().supportActionTypes();
}

pal::Value ZNPPlayerActor::valueForPropertyKey(std::string_view) const {
  return {};
}

void ZNPPlayerActor::sendPayload(const pal::Value& payload,
                                 const pal::Ref<pal::Object>& source,
                                 const std::string& actionType) const {
  if (!component_->componentClass().supportsActionType(actionType)) {
    return;
  }
  // The action is addressed to the component's current player, because respondActionTest raises
  // for an action that names another player or none.
  component_->sendAction(
      ZNPPlayerAction::actionWithActionType(actionType, source, component_->player(), payload));
}

std::string ZNPPlayerActor::description() const {
  std::string text = pal::Object::description() + "[identifier: " + actorIdentifier() + "]";
  const auto& types = supportActionTypes();
  if (!types.empty()) {
    text += "[action:";
    for (const auto& type : types) {
      text += type;
      text += (type == types.back()) ? "]" : "/";
    }
  }
  return text;
}
