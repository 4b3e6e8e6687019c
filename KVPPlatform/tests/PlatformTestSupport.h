#pragma once
// Test doubles for the application framework's tests: a player whose properties a test sets and whose
// actions it records (no engine, no components), a stack of controller and manager over it, and an actor
// with a chosen component key for handing messages to monitors directly.

#include <mutex>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"

namespace platformtest {

// An action as a test sees it: the source is taken from the recorded weak reference when the test asks.
struct SentAction {
  std::string type;
  pal::Ref<pal::Object> source;
  pal::Value payload;
};

class ScriptedPlayer : public ZNPPlayer {
 public:
  ScriptedPlayer() = default;
  pal::Value valueForPropertyKey(std::string_view key) const override;
  void setValueForPropertyKey(const pal::Value& value, std::string_view key) override;
  // Records the action; nothing is carried out. The source is kept weakly: it is often the controller,
  // the manager or a monitor that owns this player, and a strong copy would keep the whole stack alive.
  void sendAction(const pal::Ref<ZNPPlayerAction>& action) override;
  bool isValidMessage(const ZNPPlayerMessage&) const override { return true; }

  void setProperty(std::string_view key, pal::Value value);
  std::vector<SentAction> actions() const;
  // Only the actions of one type.
  std::vector<SentAction> actions(const std::string& type) const;
  void clearActions();

 private:
  mutable std::mutex mutex_;
  struct RecordedAction {
    std::string type;
    pal::Weak<pal::Object> source;
    pal::Value payload;
  };
  pal::Dictionary properties_;
  std::vector<RecordedAction> actions_;
};

struct ScriptedStack {
  ScriptedStack();
  pal::Ref<ScriptedPlayer> player;
  pal::Ref<ZNPPlayerController> controller;
  pal::Ref<ZNPPlayerManager> manager;
};

// An actor that speaks for the given component key without a component behind it.
class KeyedActor : public ZNPPlayerActor {
 public:
  explicit KeyedActor(std::string key) : ZNPPlayerActor(nullptr), key_(std::move(key)) {}
  const std::string& actorIdentifier() const override { return key_; }
  const std::vector<std::string>& supportActionTypes() const override { return none_; }
  std::string description() const override { return "KeyedActor " + key_; }

 private:
  std::string key_;
  std::vector<std::string> none_;
};

}  // namespace platformtest
