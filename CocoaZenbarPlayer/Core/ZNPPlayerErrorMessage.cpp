/*
 * Builds error messages, refusing a null error, and matches them to components by identifier.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

ZNPPlayerErrorMessage::ZNPPlayerErrorMessage(pal::Ref<pal::Error> error) : error_(std::move(error)) {}

pal::Ref<ZNPPlayerErrorMessage> ZNPPlayerErrorMessage::messageWithError(pal::Ref<pal::Error> error) {
  if (!error) {
    return nullptr;
  }
  return std::make_shared<ZNPPlayerErrorMessage>(std::move(error));
}

bool ZNPPlayerErrorMessage::respondsToComponent(const ZNPPlayerComponent& component) const {
  // With no component key set, every component matches; otherwise the identifier must be equal,
  // case included.
  return !componentKey_ || *componentKey_ == component.componentClass().componentIdentifier();
}
