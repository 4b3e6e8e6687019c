/*
 * Carries a changed property's key path and value, and reaches only components whose class
 * declares that it receives that key path.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"

#include "CocoaZenbarPlayer/Core/ZNPPlayerComponent.h"

ZNPPlayerPropertyMessage::ZNPPlayerPropertyMessage(std::string keyPath, pal::Value value)
    : keyPath_(std::move(keyPath)), value_(std::move(value)) {}

pal::Ref<ZNPPlayerPropertyMessage> ZNPPlayerPropertyMessage::messageWithPropertyKeyPath(std::string keyPath,
                                                                                        pal::Value value) {
  // Callers must check for null: an empty key path or a null value yields no message, so a
  // property's change to null cannot be sent this way.
  if (keyPath.empty() || value.isNull()) {
    return nullptr;
  }
  return std::make_shared<ZNPPlayerPropertyMessage>(std::move(keyPath), std::move(value));
}

bool ZNPPlayerPropertyMessage::respondsToComponent(const ZNPPlayerComponent& component) const {
  return component.componentClass().receivesPropertyKey(keyPath_);
}

std::string ZNPPlayerPropertyMessage::description() const {
  return pal::Object::description() + "[" + keyPath_ + ": " + value_.description() + "]";
}
