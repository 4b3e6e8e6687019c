#pragma once
// Test doubles for the application framework's tests: a player whose properties a test sets and whose
// actions it records (no engine, no components), a stack of controller and manager over it, an actor
// with a chosen component key for handing messages to monitors directly, and a player scene context.

#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentCenter.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerComponentClass.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerManager.h"
#include "KVPEngine/PreferenceStorage/KVPPStorageManager.h"
#include "KVPPlatform/GUIs/Common/KVPPlayerContext.h"
#include "pal/dispatch/tests/MainLoopWait.h"
#include "pal/foundation/Object.h"
#include "pal/foundation/Value.h"
#include "pal/ui/Geometry.h"
#include "pal/ui/View.h"
#include "tests/support/MainQueue.h"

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
  // A player whose output (what the scene shows) is the given object.
  explicit ScriptedPlayer(pal::Ref<pal::Object> outputObject) : ZNPPlayer(std::move(outputObject)) {}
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

// The player scene as the screen's pieces see it: it hands out the manager and content view a test gives
// it and records what the pieces ask of it.
class TestPlayerContext : public KVPPlayerContext {
 public:
  TestPlayerContext() = default;
  TestPlayerContext(pal::Ref<ZNPPlayerManager> manager, pal::Ref<pal::View> contentView)
      : manager(std::move(manager)), contentView(std::move(contentView)) {}

  void togglePlaylist() override { ++playlistToggles; }
  void menuDidClose() override { ++menuCloses; }
  void focusActiveChanged(bool active) override { focusChanges.push_back(active); }
  pal::Ref<ZNPPlayerManager> playerManager() const override { return manager; }
  pal::Ref<pal::View> playerContentView() const override { return contentView; }

  pal::Ref<ZNPPlayerManager> manager;
  pal::Ref<pal::View> contentView;
  int playlistToggles = 0;
  int menuCloses = 0;
  std::vector<bool> focusChanges;
};

// A scene context over its own scripted stack, with a content view of the given frame (or none).
class ScriptedSceneContext : public TestPlayerContext {
 public:
  explicit ScriptedSceneContext(std::optional<pal::Rect> contentFrame = pal::Rect{0, 0, 800, 450});
  ScriptedStack stack;
};

// A core component of the abstract kind Base that serves the scripted player, so that a controller over a
// ScriptedPlayer makes it and hands that player's messages to the monitors of Base's key. Registered once
// per process by registerScriptedComponent<Base>().
template <class Base>
class ScriptedPlayerComponent : public Base {
 public:
  static const ZNPPlayerComponentClass& classObject() {
    static const auto& cls = ZNPPlayerComponentClass::define<ScriptedPlayerComponent<Base>>(
        "Scripted" + Base::classObject().componentIdentifier(), &Base::classObject(),
        {.respondsToPlayer = [](const ZNPPlayer& player) {
          return dynamic_cast<const ScriptedPlayer*>(&player) != nullptr;
        }});
    return cls;
  }
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }
};

template <class Base>
void registerScriptedComponent() {
  static std::once_flag once;
  std::call_once(once, [] {
    ZNPPlayerComponentCenter::registerComponentClasses({&ScriptedPlayerComponent<Base>::classObject()});
  });
}

// Runs the main loop until the condition holds or the timeout passes.
using paltest::runMainLoopUntil;

using testsupport::drainMainQueue;

// The preference manager lives as long as the process: a value a case sets is put back when it ends, so
// that later cases read what they would read alone.
class RestoredPreference {
 public:
  explicit RestoredPreference(const char* key)
      : key_(key), old_(KVPPStorageManager::shared()->preferenceValueForKey(key)) {}
  ~RestoredPreference() { KVPPStorageManager::shared()->setPreferenceValue(old_, key_); }
  RestoredPreference(const RestoredPreference&) = delete;
  RestoredPreference& operator=(const RestoredPreference&) = delete;

 private:
  const char* key_;
  pal::Value old_;
};

}  // namespace platformtest
