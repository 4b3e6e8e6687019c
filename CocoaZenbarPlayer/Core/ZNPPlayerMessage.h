#pragma once
// ZNPPlayerMessage: a notice that travels up the player bus to the monitors of the components that accept
// it. Header fields (source and player among them) and a body. The four kinds are subclasses; each says
// which components it is meant for.

#include <string>
#include <string_view>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class ZNPPlayer;
class ZNPPlayerComponent;

class ZNPPlayerMessage : public pal::Object {
 public:
  // An empty field name does nothing; a null value removes the field.
  void setValueForHeaderField(const pal::Value& value, std::string_view field);
  // Null for an empty name or an absent field.
  pal::Value valueForHeaderField(std::string_view field) const;
  pal::Dictionary allHeaderFields() const { return headerFields_; }

  // The header field "cocoaZenbarPlayer.header.source".
  pal::Ref<pal::Object> source() const;
  void setSource(const pal::Ref<pal::Object>& source);
  // The header field "cocoaZenbarPlayer.header.player".
  pal::Ref<ZNPPlayer> player() const;
  void setPlayer(const pal::Ref<ZNPPlayer>& player);

  const pal::Value& body() const { return body_; }
  void setBody(pal::Value body) { body_ = std::move(body); }

  // Whether the message is meant for that component.
  virtual bool respondsToComponent(const ZNPPlayerComponent& component) const = 0;

  // Appends "\n{\n", one "[field: <Class: 0x..>]\n" per header field, then "}\n".
  void writeHeaderFieldDescription(std::string* description) const;

 protected:
  ZNPPlayerMessage() = default;

 private:
  pal::Dictionary headerFields_;
  pal::Value body_;
};
