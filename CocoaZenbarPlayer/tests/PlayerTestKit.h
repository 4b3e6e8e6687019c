#pragma once
// Test players, components, monitors and a log recorder for the player-core tests. The test component
// classes serve TestPlayer only and are registered once, in a fixed order (registerTestComponents).

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "CocoaZenbarPlayer/Components/ZNPPlayerMediaLoaderComponent.h"
#include "CocoaZenbarPlayer/Components/ZNPPlayerStatusComponent.h"
#include "CocoaZenbarPlayer/Components/ZNPPlayerTimeComponent.h"
#include "CocoaZenbarPlayer/Components/ZNPPlayerVolumeComponent.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayer.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerAction.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerActionMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerController.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerErrorMessage.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerMonitor.h"
#include "CocoaZenbarPlayer/Core/ZNPPlayerPropertyMessage.h"
#include "CocoaZenbarPlayer/Utils/ZNPLogger.h"

// A player whose messages are delivered (the abstract player delivers none).
class TestPlayer : public ZNPPlayer {
 public:
  TestPlayer() = default;
  bool isValidMessage(const ZNPPlayerMessage&) const override { return true; }
};

// A player no test component serves.
class StrangerPlayer : public ZNPPlayer {
 public:
  StrangerPlayer() = default;
  bool isValidMessage(const ZNPPlayerMessage&) const override { return true; }
};

// Volume: announces will, stores the value, reports the property, announces did.
class TestVolumeComponent : public ZNPPlayerVolumeComponent {
 public:
  TestVolumeComponent() { ++instances; }
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }

  void updateWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void mutedWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  double volume() const override { return volume_.load(); }
  bool hasMuted() const override { return muted_.load(); }

  static inline std::atomic<int> instances{0};
  std::atomic<int> handled{0};
  pal::Ref<pal::Object> lastSource() const {
    std::lock_guard lock(mutex_);
    return lastSource_.lock();
  }

 private:
  void noteSource(const pal::Ref<ZNPPlayerAction>& action) {
    std::lock_guard lock(mutex_);
    lastSource_ = action->source();
  }
  mutable std::mutex mutex_;
  // Weak: the source may be this component itself.
  pal::Weak<pal::Object> lastSource_;
  std::atomic<double> volume_{50};
  std::atomic<bool> muted_{false};
};

// Lists the volume actions too but is registered after TestVolumeComponent, so it is never chosen.
class ShadowVolumeComponent : public ZNPPlayerVolumeComponent {
 public:
  ShadowVolumeComponent() { ++instances; }
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }
  void updateWithAction(const pal::Ref<ZNPPlayerAction>&) override {}
  static inline std::atomic<int> instances{0};
};

// Loader: announces will (body: the payload), keeps the media item, announces did.
class TestLoaderComponent : public ZNPPlayerMediaLoaderComponent {
 public:
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }
  void loadWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  void unloadWithAction(const pal::Ref<ZNPPlayerAction>& action) override;
  pal::Ref<pal::Object> currentMediaItem() const override { return current_; }

  std::vector<pal::Ref<ZNPPlayerAction>> actions;

 private:
  void announce(const pal::Ref<ZNPPlayerAction>& action, unsigned aspect);
  pal::Ref<pal::Object> current_;
};

// Time: fixed duration and position; remembers the seeks.
class TestTimeComponent : public ZNPPlayerTimeComponent {
 public:
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }
  void seekWithAction(const pal::Ref<ZNPPlayerAction>& action) override { seeks.push_back(action); }
  std::int64_t duration() const override { return 90000; }
  std::int64_t currentTime() const override { return 1234; }
  std::vector<pal::Ref<ZNPPlayerAction>> seeks;
};

// Status: a settable status.
class TestStatusComponent : public ZNPPlayerStatusComponent {
 public:
  static const ZNPPlayerComponentClass& classObject();
  const ZNPPlayerComponentClass& componentClass() const override { return classObject(); }
  std::int64_t status() const override { return status_; }
  bool playDidComplete() const override { return false; }
  std::int64_t status_ = -1;
};

// Registers the test classes once, in the order: time, volume, loader, status, shadow volume.
void registerTestComponents();

// One delivered message as a monitor saw it.
struct Received {
  std::string operation;  // "message", "action", "property" or "error"
  std::string actorIdentifier;
  std::string detail;  // action type and aspect, key path, or error code
  pal::Value body;
};

// Implements all four receive operations and records each call.
class RecordingMonitor : public ZNPPlayerMonitor {
 public:
  void receiveMessage(const ZNPPlayerMessage& message, const ZNPPlayerActor& actor) override;
  void receiveActionMessage(const ZNPPlayerActionMessage& message, const ZNPPlayerActor& actor) override;
  void receivePropertyMessage(const ZNPPlayerPropertyMessage& message, const ZNPPlayerActor& actor) override;
  void receiveErrorMessage(const ZNPPlayerErrorMessage& message, const ZNPPlayerActor& actor) override;

  std::vector<Received> received() const;
  // Only the calls of one operation, as "detail" strings.
  std::vector<std::string> details(const std::string& operation) const;

 private:
  void record(Received entry);
  mutable std::mutex mutex_;
  std::vector<Received> received_;
};

// Implements only the general operation.
class GeneralOnlyMonitor : public ZNPPlayerMonitor {
 public:
  void receiveMessage(const ZNPPlayerMessage& message, const ZNPPlayerActor& actor) override;
  std::vector<std::string> kinds;
};

// Collects log lines while it is the default logger's delegate.
class LogRecorder : public ZNPLoggerDelegate {
 public:
  struct Line {
    unsigned level;
    std::string message;
  };
  static pal::Ref<LogRecorder> install();
  ~LogRecorder() override;
  void didReceiveLogMessage(ZNPLogger& logger,
                            const std::string& message,
                            unsigned level,
                            const BKRLayoutLogContext& context) override;
  std::vector<Line> lines() const;
  bool contains(unsigned level, const std::string& fragment) const;

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

// An object with the "mediaItem" and "attributes" a playlist entry answers.
class TestPlayerItem : public pal::Object {
 public:
  TestPlayerItem(pal::Ref<pal::Object> mediaItem, pal::Dictionary attributes)
      : mediaItem_(std::move(mediaItem)), attributes_(std::move(attributes)) {}
  pal::Value valueForKey(std::string_view key) const override;
  const pal::Ref<pal::Object>& mediaItem() const { return mediaItem_; }
  void setAttribute(const std::string& key, pal::Value value) { attributes_[key] = std::move(value); }

 private:
  pal::Ref<pal::Object> mediaItem_;
  pal::Dictionary attributes_;
};

// Drops the actions that the controller's test time and loader components kept. An action holds its
// source (the component itself, the controller or the manager above it) strongly, so a kept action
// keeps the whole player core alive: fixtures call this when they end.
void dropRecordedActions(ZNPPlayerController& controller);

// A TestPlayer with its controller, components registered.
struct PlayerRig {
  PlayerRig();
  ~PlayerRig();
  PlayerRig(const PlayerRig&) = delete;
  PlayerRig& operator=(const PlayerRig&) = delete;
  pal::Ref<TestPlayer> player;
  pal::Ref<ZNPPlayerController> controller;
};

std::string actionDetail(const ZNPPlayerActionMessage& message);
