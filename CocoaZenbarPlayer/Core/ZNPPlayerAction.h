#pragma once
// ZNPPlayerAction: a request that travels down the player bus: an action type, who asks, the player it is
// meant for, a payload and optional user info. Made, sent and handled on one thread.

#include <optional>
#include <string>

#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

class ZNPPlayer;
class ZNPPlayerActionMessage;

class ZNPPlayerAction : public pal::Object {
 public:
  ZNPPlayerAction(std::string actionType,
                  pal::Ref<pal::Object> source,
                  pal::Ref<ZNPPlayer> player,
                  pal::Value payload);
  static pal::Ref<ZNPPlayerAction> actionWithActionType(std::string actionType,
                                                        pal::Ref<pal::Object> source,
                                                        pal::Ref<ZNPPlayer> player,
                                                        pal::Value payload = {});

  const std::string& actionType() const { return actionType_; }
  const pal::Ref<pal::Object>& source() const { return source_; }
  const pal::Ref<ZNPPlayer>& player() const { return player_; }

  const pal::Value& payload() const { return payload_; }
  void setPayload(pal::Value payload) { payload_ = std::move(payload); }

  // Absent by default; the load-media action carries the playlist entry's attributes here.
  const std::optional<pal::Dictionary>& userInfo() const { return userInfo_; }
  void setUserInfo(std::optional<pal::Dictionary> userInfo) { userInfo_ = std::move(userInfo); }

  // A new action with the same type, source, player, payload and user info.
  pal::Ref<ZNPPlayerAction> copy() const;

  // The action message for the aspect (0 will, 1 did), with the player's scheme; no header fields set.
  pal::Ref<ZNPPlayerActionMessage> messageWithAspect(unsigned aspect) const;

  // "<ZNPPlayerAction: 0x..>[action: type][source: Class(0x..)][player: Class(0x..)]"
  std::string description() const override;

 private:
  std::string actionType_;
  pal::Ref<pal::Object> source_;
  pal::Ref<ZNPPlayer> player_;
  pal::Value payload_;
  std::optional<pal::Dictionary> userInfo_;
};

// "Class(0x...)" for an object, "(null)(0x0)" for none: how bus log lines name the objects involved.
std::string ZNPObjectClassAndAddress(const pal::Object* object);
