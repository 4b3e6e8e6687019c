#pragma once
// ZNPPlayerPropertyMessage: reports a property's new value under its property key.

#include <string>

#include "CocoaZenbarPlayer/Core/ZNPPlayerMessage.h"

class ZNPPlayerPropertyMessage : public ZNPPlayerMessage {
 public:
  // Use messageWithPropertyKeyPath, which refuses an empty key path or a null value.
  ZNPPlayerPropertyMessage(std::string keyPath, pal::Value value);
  static pal::Ref<ZNPPlayerPropertyMessage> messageWithPropertyKeyPath(std::string keyPath, pal::Value value);

  const std::string& keyPath() const { return keyPath_; }
  const pal::Value& value() const { return value_; }
  void setValue(pal::Value value) { value_ = std::move(value); }

  // Meant for components whose class lists the key among its receivable property keys.
  bool respondsToComponent(const ZNPPlayerComponent& component) const override;
  std::string description() const override;

 private:
  std::string keyPath_;
  pal::Value value_;
};
