/*
 * Stores a message's header fields in one dictionary and prints them for diagnostics. The source
 * and player accessors keep no state of their own: they read and write two reserved fields through
 * the generic getter and setter, so they share its rules and show up in the printed description.
 */
#include "CocoaZenbarPlayer/Core/ZNPPlayerMessage.h"

#include <cstdio>

#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerKeys.h"

void ZNPPlayerMessage::setValueForHeaderField(const pal::Value& value, std::string_view field) {
  if (field.empty()) {
    return;
  }
  if (value.isNull()) {
    if (auto it = headerFields_.find(field); it != headerFields_.end()) {
      headerFields_.erase(it);
    }
    return;
  }
  headerFields_.insert_or_assign(std::string(field), value);
}

pal::Value ZNPPlayerMessage::valueForHeaderField(std::string_view field) const {
  if (field.empty()) {
    return {};
  }
  auto it = headerFields_.find(field);
  return it == headerFields_.end() ? pal::Value() : it->second;
}

pal::Ref<pal::Object> ZNPPlayerMessage::source() const {
  return valueForHeaderField(ZNPPlayerMessageHeaderKeySource).asObject();
}

void ZNPPlayerMessage::setSource(const pal::Ref<pal::Object>& source) {
  // A null reference becomes a null value, which makes the setter remove the field instead of
  // storing an empty entry.
  setValueForHeaderField(source ? pal::Value(source) : pal::Value(), ZNPPlayerMessageHeaderKeySource);
}

pal::Ref<ZNPPlayer> ZNPPlayerMessage::player() const {
  return valueForHeaderField(ZNPPlayerMessageHeaderKeyPlayer).asObject<ZNPPlayer>();
}

void ZNPPlayerMessage::setPlayer(const pal::Ref<ZNPPlayer>& player) {
  setValueForHeaderField(player ? pal::Value(player) : pal::Value(), ZNPPlayerMessageHeaderKeyPlayer);
}

void ZNPPlayerMessage::writeHeaderFieldDescription(std::string* description) const {
  if (!description) {
    return;
  }
  description->append("\n{\n");
  for (const auto& [field, value] : headerFields_) {
    // "%p" of a 64-bit pointer commonly takes 18 characters, as in 0x and 16 digits, so 32 bytes
    // leave room.
    char address[32];
    std::string className;
    if (auto object = value.asObject()) {
      className = object->className();
      std::snprintf(address, sizeof address, "%p", static_cast<const void*>(object.get()));
    } else {
      className = pal::kindName(value.kind());
      // A plain value has no object behind it, so this prints where the dictionary stores it.
      std::snprintf(address, sizeof address, "%p", static_cast<const void*>(&value));
    }
    description->append("[" + field + ": <" + className + ": " + address + ">]\n");
  }
  description->append("}\n");
}
